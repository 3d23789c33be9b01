-- Privileges. The sessions of the library's users work through the server role kelmo_user, which a
-- login takes with SET ROLE KELMO_USER IDENTIFIED BY its password (kelmo.ora_set_role): logins are
-- members of it without inheriting its privileges, so a login that has not given the role's
-- password reads and writes nothing.

-- Every login reaches the functions of schema KELMO (the role is taken through one of them); the
-- tables stay the role's.
GRANT USAGE ON SCHEMA kelmo TO PUBLIC;
GRANT USAGE ON SCHEMA kelmo, kelmo_fis, kelmo_mat, kelmo_ger, kelmo_rh, kelmo_man TO kelmo_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA kelmo, kelmo_fis, kelmo_mat, kelmo_ger, kelmo_rh, kelmo_man
    TO kelmo_user;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA kelmo, kelmo_fis, kelmo_mat, kelmo_ger, kelmo_rh, kelmo_man
    TO kelmo_user;

-- The roles' password hashes are read only by kelmo.ora_check_role.
REVOKE ALL ON kelmo.ora_role FROM kelmo_user;
-- The sessions' company and screen are reached only through kelmo.estado_sessao and
-- kelmo.grava_estado_sessao.
REVOKE ALL ON kelmo.sessao_estado FROM kelmo_user;

-- The per-session tables: a session reaches only its own rows, through their views or directly.
ALTER TABLE kelmo.kelmo_session_dados ENABLE ROW LEVEL SECURITY;
CREATE POLICY pl_kelmo_session_dados ON kelmo.kelmo_session_dados
    USING (session_id = kelmo.session_id()) WITH CHECK (session_id = kelmo.session_id());
ALTER TABLE kelmo_fis.inconsistencia_dados ENABLE ROW LEVEL SECURITY;
CREATE POLICY pl_inconsistencia_dados ON kelmo_fis.inconsistencia_dados
    USING (session_id = kelmo.session_id()) WITH CHECK (session_id = kelmo.session_id());

-- Makes a database user of KELMO.USUARIO a login of the server (its name in small letters) that may
-- take the role kelmo_user. The login gets no password: the server's authentication rules decide how
-- it connects. Needs the right to create roles; a login that exists already only joins the role.
CREATE FUNCTION kelmo.cria_login(usuario text) RETURNS void
    LANGUAGE plpgsql VOLATILE
    AS $$
DECLARE
    login text := lower(btrim(coalesce(usuario, '')));
BEGIN
    IF login !~ '^[a-z_][a-z0-9_$]{0,62}$' THEN
        RAISE EXCEPTION USING MESSAGE = format('invalid database user name: %s', usuario), ERRCODE = '42602';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = login) THEN
        BEGIN
            EXECUTE format('CREATE ROLE %I LOGIN NOINHERIT', login);
        EXCEPTION
            WHEN duplicate_object OR unique_violation THEN NULL;  -- made by another session meanwhile
        END;
    END IF;
    IF NOT pg_catalog.pg_has_role(login, 'kelmo_user', 'MEMBER') THEN
        EXECUTE format('GRANT kelmo_user TO %I', login);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION kelmo.cria_login(text) FROM PUBLIC;
