-- Triggers of schema KELMO_MAT.

-- A new purchase request gets its internal id, and belongs to the database user who wrote it,
-- unless the row names them.
CREATE FUNCTION kelmo_mat.tg_solicitacao_compra_insert() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    IF NEW.id_solicitacao_compra IS NULL THEN
        NEW.id_solicitacao_compra := nextval('kelmo_mat.sq_id_solicitacao_compra');
    END IF;
    IF NEW.codigo_usuario IS NULL THEN
        NEW.codigo_usuario := kelmo.ora_user();
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER tg_solicitacao_compra_insert
    BEFORE INSERT ON kelmo_mat.solicitacao_compra
    FOR EACH ROW EXECUTE FUNCTION kelmo_mat.tg_solicitacao_compra_insert();

-- Rows of the per-session tables that sessions which have ended left behind go when a session
-- writes new ones. Runs with its owner's rights: a session sees only its own rows.
CREATE FUNCTION kelmo.tg_limpa_sessoes_encerradas() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    EXECUTE format('DELETE FROM %I.%I d WHERE d.session_id <> kelmo.session_id()
                       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a
                                        WHERE CAST(a.pid AS text) = split_part(d.session_id, ''@'', 1))',
                   TG_TABLE_SCHEMA, TG_TABLE_NAME);
    RETURN NULL;
END
$$;

CREATE TRIGGER tg_kelmo_session_dados_limpeza
    AFTER INSERT ON kelmo.kelmo_session_dados
    FOR EACH STATEMENT EXECUTE FUNCTION kelmo.tg_limpa_sessoes_encerradas();
CREATE TRIGGER tg_inconsistencia_dados_limpeza
    AFTER INSERT ON kelmo_fis.inconsistencia_dados
    FOR EACH STATEMENT EXECUTE FUNCTION kelmo.tg_limpa_sessoes_encerradas();
CREATE TRIGGER tg_sessao_estado_limpeza
    AFTER INSERT ON kelmo.sessao_estado
    FOR EACH STATEMENT EXECUTE FUNCTION kelmo.tg_limpa_sessoes_encerradas();
