-- Objects private to each database session, created on every connection when the host database's
-- functions are registered. Temporary tables come before the database's own tables of the same name.

-- Values a program leaves for another one on the same session (the host's hand-over rows among them).
CREATE TEMP TABLE IF NOT EXISTS "KELMO.KELMO_SESSION" (
    NAME    VARCHAR2(100) NOT NULL,
    C_VALUE VARCHAR2(4000),
    N_VALUE NUMBER
);

-- Accounting inconsistencies of the session's last failed posting, written by
-- KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA.
CREATE TEMP TABLE IF NOT EXISTS "KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO" (
    CODIGO_EMPRESA NUMBER,
    DATA           DATE,
    CHAVE          NUMBER,
    ESPECIE        VARCHAR2(60),
    DOCUMENTO      VARCHAR2(60),
    DESCRICAO_ERRO CLOB
);
