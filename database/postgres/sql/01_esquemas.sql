-- Schemas of the host database and the objects every other file relies on: pgcrypto for the role
-- passwords, dblink, the session's database user and the key of the database session.

CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- dblink lets the accounting inconsistencies be written outside the posting's transaction, as an
-- autonomous transaction does on Oracle. Without it (the extension needs a superuser) they are
-- written within the posting's transaction.
DO $$
BEGIN
    CREATE EXTENSION IF NOT EXISTS dblink;
EXCEPTION
    WHEN OTHERS THEN RAISE NOTICE 'dblink is not available: %', SQLERRM;
END
$$;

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

-- Key of the database session: its server process and the moment it started, so that rows a
-- finished session left behind never belong to a later one with the same process id. Runs with its
-- owner's rights to read the session's start; an owner without them gets a random token drawn on
-- the session's first call and kept in its settings instead (a transaction rolled back before the
-- token was kept draws a new one).
CREATE FUNCTION kelmo.session_id() RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog
    AS $$
DECLARE
    started text;
    key     text;
BEGIN
    -- This backend's row alone: the view pg_stat_activity would build a row for every session of the
    -- server on each call.
    SELECT CAST(extract(epoch FROM a.backend_start) AS text) INTO started
      FROM pg_catalog.pg_stat_get_activity(pg_backend_pid()) a;
    IF started IS NOT NULL THEN
        RETURN pg_backend_pid() || '@' || started;
    END IF;
    key := current_setting('kelmo.session_key', true);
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
