-- Functions of the host database. Package functions S.P.F are named s.p__f. What a session remembers
-- between calls: the current company and the screen being opened live in KELMO.SESSAO_ESTADO, written
-- outside the session's transaction, so that no rollback takes them back (as a package's variables
-- on Oracle); the roles enabled with their password live in the setting kelmo.roles (',ROLE,' list),
-- which, like every setting, goes back to its old value when the transaction that changed it is
-- rolled back.

-- --- statements outside the session's transaction

-- A value of a libpq connection string, quoted.
CREATE FUNCTION kelmo.conninfo_value(value text) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT '''' || replace(replace(value, '\', '\\'), '''', '\''') || '''' $$;

-- The connection of its own that statements outside the session's transaction run on: dblink, as the
-- owner, to this database over the server's socket, without a password.
CREATE FUNCTION kelmo.conexao_autonoma() RETURNS text
    LANGUAGE sql STABLE
    SET search_path = pg_catalog, public
    AS $$
SELECT format('host=%s port=%s dbname=%s user=%s application_name=kelmo_autonoma',
              kelmo.conninfo_value(split_part(current_setting('unix_socket_directories'), ',', 1)),
              kelmo.conninfo_value(current_setting('port')),
              kelmo.conninfo_value(current_database()),
              kelmo.conninfo_value(CAST(current_user AS text)))
$$;

-- Runs a statement on a connection of its own and commits it at once, as an autonomous transaction
-- does on Oracle. A server without dblink, or one that asks that connection for a password, leaves
-- none to make: the statement then runs within the current transaction, and says so (a warning), so
-- that a rollback would take it back; the library names the session's company and screen again
-- after the rollbacks it performs (kelmo.pkg_kelmo__estado_autonomo tells it).
CREATE FUNCTION kelmo.executa_autonoma(statement text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    IF to_regprocedure('public.dblink_exec(text,text)') IS NOT NULL THEN
        BEGIN
            PERFORM public.dblink_exec(kelmo.conexao_autonoma(), statement);
            RETURN;
        EXCEPTION
            WHEN OTHERS THEN
                RAISE WARNING 'kelmo.executa_autonoma: no connection of its own (%); the statement runs within the current transaction',
                    SQLERRM;
        END;
    ELSE
        RAISE WARNING 'kelmo.executa_autonoma: no dblink; the statement runs within the current transaction';
    END IF;
    EXECUTE statement;
END
$$;
REVOKE ALL ON FUNCTION kelmo.executa_autonoma(text) FROM PUBLIC;
REVOKE ALL ON FUNCTION kelmo.conexao_autonoma() FROM PUBLIC;

-- --- session: company, screen, permissions

-- The session's company ('-': none; Null: the user's own) or screen (in capitals), by column name.
CREATE FUNCTION kelmo.estado_sessao(coluna text) RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
SELECT CASE coluna WHEN 'EMPRESA' THEN s.empresa WHEN 'TELA' THEN s.tela END
  FROM kelmo.sessao_estado s
 WHERE s.session_id = kelmo.session_id()
$$;

-- Names the session's company or screen, outside the current transaction (a connection of its own
-- for each change, so a name given again changes nothing).
CREATE FUNCTION kelmo.grava_estado_sessao(coluna text, valor text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    IF coluna NOT IN ('EMPRESA', 'TELA') THEN
        RAISE EXCEPTION USING MESSAGE = format('unknown session state: %s', coluna), ERRCODE = '22023';
    END IF;
    IF kelmo.estado_sessao(coluna) IS NOT DISTINCT FROM valor THEN
        RETURN;
    END IF;
    PERFORM kelmo.executa_autonoma(
        format('INSERT INTO kelmo.sessao_estado (session_id, %1$I) VALUES (%2$L, %3$L) '
               'ON CONFLICT (session_id) DO UPDATE SET %1$I = excluded.%1$I',
               lower(coluna), kelmo.session_id(), valor));
END
$$;
REVOKE ALL ON FUNCTION kelmo.grava_estado_sessao(text, text) FROM PUBLIC;

CREATE FUNCTION kelmo.pkg_kelmo__get_empresa() RETURNS integer
    LANGUAGE plpgsql STABLE
    AS $$
DECLARE
    v text := coalesce(kelmo.estado_sessao('EMPRESA'), '');
BEGIN
    IF v = '-' THEN
        RETURN NULL;
    ELSIF v <> '' THEN
        RETURN CAST(v AS integer);
    END IF;
    RETURN (SELECT CAST(u.codigo_empresa AS integer) FROM kelmo.usuario u WHERE u.usuario = kelmo.ora_user());
END
$$;

CREATE FUNCTION kelmo.pkg_kelmo__set_empresa(empresa numeric) RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$ SELECT kelmo.grava_estado_sessao('EMPRESA', coalesce(CAST(CAST(round(empresa) AS bigint) AS text), '-')) $$;

CREATE FUNCTION kelmo.pkg_kelmo__set_tela(tela varchar) RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$ SELECT kelmo.grava_estado_sessao('TELA', coalesce(upper(btrim(tela)), '')) $$;

CREATE FUNCTION kelmo.pkg_kelmo__get_tela() RETURNS varchar
    LANGUAGE sql STABLE
    AS $$ SELECT nullif(kelmo.estado_sessao('TELA'), '') $$;

-- 1 when the session's company and screen are written apart from its transaction (a connection of
-- its own can be made), 0 when a rollback would take them back.
CREATE FUNCTION kelmo.pkg_kelmo__estado_autonomo() RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
BEGIN
    IF to_regprocedure('public.dblink_exec(text,text)') IS NULL THEN
        RETURN 0;
    END IF;
    PERFORM public.dblink_exec(kelmo.conexao_autonoma(), 'RESET search_path');
    RETURN 1;
EXCEPTION
    WHEN OTHERS THEN
        RETURN 0;
END
$$;

-- One flag of KELMO.PERMISSAO_TELA for the session's user and screen; Null when none is set.
-- Named apart from the table: statements would read KELMO.PERMISSAO_TELA as a call of it.
CREATE FUNCTION kelmo.flag_permissao_tela(flag text) RETURNS integer
    LANGUAGE sql STABLE
    AS $$
SELECT CAST(CASE flag WHEN 'NO_INSERT' THEN p.no_insert WHEN 'NO_UPDATE' THEN p.no_update
                      WHEN 'NO_DELETE' THEN p.no_delete END AS integer)
  FROM kelmo.permissao_tela p
 WHERE p.usuario = kelmo.ora_user()
   AND p.tela = kelmo.pkg_kelmo__get_tela()
$$;

CREATE FUNCTION kelmo.pkg_kelmo__get_no_insert() RETURNS integer
    LANGUAGE sql STABLE AS $$ SELECT kelmo.flag_permissao_tela('NO_INSERT') $$;
CREATE FUNCTION kelmo.pkg_kelmo__get_no_update() RETURNS integer
    LANGUAGE sql STABLE AS $$ SELECT kelmo.flag_permissao_tela('NO_UPDATE') $$;
CREATE FUNCTION kelmo.pkg_kelmo__get_no_delete() RETURNS integer
    LANGUAGE sql STABLE AS $$ SELECT kelmo.flag_permissao_tela('NO_DELETE') $$;

CREATE FUNCTION kelmo.permissao_empresa(p_empresa numeric) RETURNS integer
    LANGUAGE sql STABLE
    AS $$
SELECT CASE WHEN EXISTS (SELECT 1 FROM kelmo.usuario_empresa ue
                          WHERE ue.usuario = kelmo.ora_user() AND ue.codigo_empresa = p_empresa)
            THEN 1 ELSE 0 END
$$;

-- The session's language, number and date formats.
CREATE FUNCTION kelmo.set_nls_parameters() RETURNS void
    LANGUAGE sql VOLATILE
    AS $$
SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY', false);
SELECT set_config('kelmo.nls_numeric_characters', ',.', false);
SELECT set_config('DateStyle', 'ISO, DMY', false);
$$;

-- --- roles

-- Checks a role's password against its stored hash and gives the role's name in capitals. Raises
-- ORA-01919 for an unknown role and ORA-01979 for a wrong password (never naming the password).
-- Runs with its owner's rights: no session reads the hashes itself.
CREATE FUNCTION kelmo.ora_check_role(role text, password text) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
DECLARE
    name   text := upper(btrim(coalesce(role, '')));
    stored text;
BEGIN
    SELECT r.password_hash INTO stored FROM kelmo.ora_role r WHERE r.role_name = name;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING MESSAGE = format('ORA-01919: role ''%s'' does not exist', name),
                              ERRCODE = '42704';
    END IF;
    IF stored IS NULL OR password IS NULL OR crypt(password, stored) IS DISTINCT FROM stored THEN
        RAISE EXCEPTION USING MESSAGE = format('ORA-01979: missing or invalid password for role ''%s''', name),
                              ERRCODE = '28P01';
    END IF;
    RETURN name;
END
$$;
REVOKE ALL ON FUNCTION kelmo.ora_check_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION kelmo.ora_check_role(text, text) TO PUBLIC;

-- SET ROLE role IDENTIFIED BY password: when the password matches, the session takes the server
-- role of that name (kelmo_user for KELMO_USER) and works with its privileges until it ends; the
-- database user (kelmo.ora_user()) stays the login, which must be a member of the role.
CREATE FUNCTION kelmo.ora_set_role(role text, password text) RETURNS void
    LANGUAGE plpgsql VOLATILE
    AS $$
DECLARE
    name    text := kelmo.ora_check_role(role, password);
    enabled text := coalesce(nullif(pg_catalog.current_setting('kelmo.roles', true), ''), ',');
BEGIN
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = pg_catalog.lower(name)) THEN
        PERFORM pg_catalog.set_config('role', pg_catalog.lower(name), false);
    END IF;
    IF pg_catalog.strpos(enabled, ',' || name || ',') = 0 THEN
        PERFORM pg_catalog.set_config('kelmo.roles', enabled || name || ',', false);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION kelmo.ora_set_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION kelmo.ora_set_role(text, text) TO PUBLIC;

-- Stores a role's password as its salted hash; Null or empty text locks the role.
CREATE FUNCTION kelmo.set_role_password(role text, password text) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, public
    AS $$
INSERT INTO kelmo.ora_role (role_name, password_hash)
VALUES (upper(btrim(role)), CASE WHEN coalesce(password, '') = '' THEN NULL ELSE crypt(password, gen_salt('bf', 8)) END)
ON CONFLICT (role_name) DO UPDATE SET password_hash = excluded.password_hash
$$;
REVOKE ALL ON FUNCTION kelmo.set_role_password(text, text) FROM PUBLIC;

-- --- KELMO.PKG_ERRO

-- The readable text of a raw error message: the first row of KELMO.MENSAGEM_ERRO (lowest ID) whose
-- pattern matches the whole message, case-sensitively. In its text {DETALHE} stands for the first
-- double-quoted name of a PostgreSQL message, or else the text after the message's first ': ', and
-- {COLUNA} for the same in capitals. Without a match the raw message comes back.
CREATE FUNCTION kelmo.pkg_erro__mensagem_erro(erro text) RETURNS text
    LANGUAGE plpgsql STABLE
    AS $$
DECLARE
    texto   text;
    detalhe text;
BEGIN
    IF erro IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT m.mensagem INTO texto
      FROM kelmo.mensagem_erro m
     WHERE erro LIKE m.padrao ESCAPE '\'
     ORDER BY m.id_mensagem_erro
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN erro;
    END IF;
    IF erro NOT LIKE 'ORA-%' THEN
        detalhe := substring(erro FROM '"([^"]*)"');
    END IF;
    IF detalhe IS NULL THEN
        detalhe := btrim(CASE WHEN position(': ' IN erro) > 0 THEN substr(erro, position(': ' IN erro) + 2) ELSE erro END);
    END IF;
    RETURN replace(replace(texto, '{DETALHE}', detalhe), '{COLUNA}', upper(detalhe));
END
$$;

-- --- KELMO_FIS

CREATE FUNCTION kelmo_fis.pkg_conta_contabil__possui_filhos(p_conta numeric) RETURNS integer
    LANGUAGE sql STABLE
    AS $$
SELECT CASE WHEN EXISTS (SELECT 1 FROM kelmo_fis.conta_contabil c WHERE c.codigo_conta_contabil_pai = p_conta)
            THEN 1 ELSE 0 END
$$;

-- The accounting inconsistencies a posting notes are the session's state, as a package's are on
-- Oracle: noting and clearing them outlives the posting's rollback (kelmo.executa_autonoma).

-- Notes an inconsistency of the posting being made.
CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil__registra_inconsistencia(
    p_empresa numeric, p_data timestamp, p_chave numeric, p_especie varchar, p_documento varchar, p_descricao text)
    RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
SELECT kelmo.executa_autonoma(
           format('INSERT INTO kelmo_fis.inconsistencia_dados (session_id, pendente, codigo_empresa, data, chave, '
                  'especie, documento, descricao_erro) VALUES (%L, 1, %L, %L, %L, %L, %L, %L)',
                  kelmo.session_id(), p_empresa, p_data, p_chave, p_especie, p_documento, p_descricao))
$$;

-- Writes the noted inconsistencies into the session's KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO.
CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
    LANGUAGE sql VOLATILE
    AS $$
INSERT INTO kelmo_fis.inconsistencia_dados (pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)
SELECT 0, codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM kelmo_fis.inconsistencia_dados
 WHERE session_id = kelmo.session_id() AND pendente = 1
$$;

-- Forgets the noted inconsistencies.
CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
    AS $$
SELECT kelmo.executa_autonoma(
           format('DELETE FROM kelmo_fis.inconsistencia_dados WHERE session_id = %L AND pendente = 1', kelmo.session_id()))
$$;

-- --- KELMO_MAT. A company or warehouse argument that is Null or 0 stands for every one.

-- Entries less exits of a material up to `data` (every movement when it is Null).
CREATE FUNCTION kelmo_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT coalesce(sum(CASE mv.tipo_movimento WHEN 'E' THEN mv.quantidade ELSE -mv.quantidade END), 0)
  FROM kelmo_mat.movimento_estoque mv
 WHERE mv.codigo_material = p_material
   AND (nullif(p_almoxarifado, 0) IS NULL OR mv.codigo_almoxarifado = p_almoxarifado)
   AND (p_data IS NULL OR mv.data <= p_data)
$$;

-- Exits of a material from the warehouses of a company between two moments (inclusive).
CREATE FUNCTION kelmo_mat.saidas(p_material numeric, p_data_inicial timestamp, p_data_final timestamp, p_empresa numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT coalesce(sum(mv.quantidade), 0)
  FROM kelmo_mat.movimento_estoque mv
  JOIN kelmo_mat.almoxarifado a ON a.codigo_almoxarifado = mv.codigo_almoxarifado
 WHERE mv.codigo_material = p_material
   AND mv.tipo_movimento = 'S'
   AND mv.data >= p_data_inicial
   AND mv.data <= p_data_final
   AND (nullif(p_empresa, 0) IS NULL OR a.codigo_empresa = p_empresa)
$$;

-- Mean monthly exits of the three whole months before the month of `data`; Null without a date.
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__consumo_medio_trimestre(p_material numeric, p_data timestamp,
                                                                          p_empresa numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT CASE WHEN p_data IS NULL THEN NULL
            ELSE kelmo_mat.saidas(p_material, date_trunc('month', p_data) - interval '3 months',
                                  date_trunc('month', p_data) - interval '1 second', p_empresa) / 3 END
$$;

-- Quantity of the approved or waiting requests for the material dated up to the day of `data`,
-- neither bought, nor turned into an order item, nor written off, leaving out the request (ano, numero).
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__quantidade_solicitacao(p_material numeric, p_almoxarifado numeric,
                                                                         p_empresa numeric, p_data timestamp,
                                                                         p_ano numeric, p_numero numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT coalesce(sum(s.quantidade), 0)
  FROM kelmo_mat.solicitacao_compra s
 WHERE s.codigo_material = p_material
   AND (nullif(p_almoxarifado, 0) IS NULL OR s.codigo_almoxarifado = p_almoxarifado)
   AND (nullif(p_empresa, 0) IS NULL OR s.codigo_empresa = p_empresa)
   AND (p_data IS NULL OR s.data < date_trunc('day', p_data) + interval '1 day')
   AND s.aprovado IN ('S', 'P')
   AND s.id_item_compra IS NULL
   AND s.ordem_compra = 0
   AND s.data_baixa IS NULL
   AND NOT (s.ano_solicitacao IS NOT DISTINCT FROM p_ano AND s.numero_solicitacao IS NOT DISTINCT FROM p_numero)
$$;

-- Unit price of the material in the latest purchase order, not cancelled, dated up to the day of
-- `data`; Null when none.
CREATE FUNCTION kelmo_mat.pkg_solicitacao_compra__valor_ultima_compra(p_material numeric, p_data timestamp,
                                                                      p_empresa numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT i.valor_unitario
  FROM kelmo_mat.item_ordem_compra i
  JOIN kelmo_mat.ordem_compra o
    ON o.ano_ordem_compra = i.ano_ordem_compra AND o.numero_ordem_compra = i.numero_ordem_compra
 WHERE i.codigo_material = p_material
   AND o.situacao <> 'C'
   AND (p_data IS NULL OR o.data < date_trunc('day', p_data) + interval '1 day')
   AND (nullif(p_empresa, 0) IS NULL OR o.codigo_empresa = p_empresa)
 ORDER BY o.data DESC, o.ano_ordem_compra DESC, o.numero_ordem_compra DESC, i.id_item_compra DESC
 LIMIT 1
$$;

-- Ordered and not yet received in the open purchase orders.
CREATE FUNCTION kelmo_mat.pkg_ordem_compra__quantidade_pendente(p_material numeric, p_empresa numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
SELECT coalesce(sum(i.quantidade - i.quantidade_recebida), 0)
  FROM kelmo_mat.item_ordem_compra i
  JOIN kelmo_mat.ordem_compra o
    ON o.ano_ordem_compra = i.ano_ordem_compra AND o.numero_ordem_compra = i.numero_ordem_compra
 WHERE i.codigo_material = p_material
   AND o.situacao = 'A'
   AND i.quantidade > i.quantidade_recebida
   AND (nullif(p_empresa, 0) IS NULL OR o.codigo_empresa = p_empresa)
$$;
