-- Schemas of the host database and the objects every other file relies on: pgcrypto for the role
-- passwords, the session's database user and the key of the database session.

CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE SCHEMA kelmo;
CREATE SCHEMA kelmo_fis;
CREATE SCHEMA kelmo_mat;
CREATE SCHEMA kelmo_ger;
CREATE SCHEMA kelmo_rh;
CREATE SCHEMA kelmo_man;

-- The database user of the session in capitals, as Oracle's USER gives it.
CREATE FUNCTION kelmo.ora_user() RETURNS varchar
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$ SELECT upper(CAST(current_user AS text)) $$;

-- Key of the database session: its server process and the moment it started, so that rows a
-- finished session left behind never belong to a later one with the same process id.
CREATE FUNCTION kelmo.session_id() RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$
SELECT pg_backend_pid() || '@' || coalesce((SELECT CAST(extract(epoch FROM a.backend_start) AS text)
                                              FROM pg_catalog.pg_stat_activity a
                                             WHERE a.pid = pg_backend_pid()), '')
$$;
