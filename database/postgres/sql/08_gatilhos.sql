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
