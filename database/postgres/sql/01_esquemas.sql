-- Schemas of the host database and the objects every other file relies on: pgcrypto for the role
-- passwords, the session's database user and the key of the database session.

CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE SCHEMA kelmo;
CREATE SCHEMA kelmo_fis;
CREATE SCHEMA kelmo_mat;
CREATE SCHEMA kelmo_ger;
CREATE SCHEMA kelmo_rh;
CREATE SCHEMA kelmo_man;

-- The database user of the session in capitals, as Oracle's USER gives it: the login, which stays
-- the same while a role is enabled with SET ROLE.
CREATE FUNCTION kelmo.ora_user() RETURNS varchar
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$ SELECT upper(CAST(session_user AS text)) $$;

-- Key of the database session: its server process and a random token drawn on the first call, so
-- that rows a finished session left behind never belong to a later one with the same process id.
-- The token lives in the session's settings (a transaction rolled back before it was kept draws a
-- new one, and its rows went with it). Within a statement every call gives the same key.
CREATE FUNCTION kelmo.session_id() RETURNS text
    LANGUAGE plpgsql STABLE
    AS $$
DECLARE
    key text := current_setting('kelmo.session_key', true);
BEGIN
    IF key IS NULL OR split_part(key, '@', 1) <> CAST(pg_backend_pid() AS text) THEN
        key := pg_backend_pid() || '@' || gen_random_uuid();
        PERFORM set_config('kelmo.session_key', key, false);
    END IF;
    RETURN key;
END
$$;

-- The server role whose privileges the library's sessions use (Oracle's KELMO_USER). Roles belong
-- to the whole server: a second host database on it finds the role there.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'kelmo_user') THEN
        CREATE ROLE kelmo_user NOLOGIN;
    END IF;
EXCEPTION
    WHEN duplicate_object OR unique_violation THEN NULL;  -- made by another session meanwhile
END
$$;
