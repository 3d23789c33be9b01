-- Schema KELMO_FIS: companies and their branches and the chart of ledger accounts (the cost objects
-- each account admits follow the cost objects, in 03_kelmo_ger_rh_man.sql).

CREATE TABLE kelmo_fis.empresa (
    CODIGO_EMPRESA numeric      NOT NULL,
    RAZAO_SOCIAL   varchar(60)  NOT NULL,
    NOME_FANTASIA  varchar(40),
    CNPJ           varchar(18),
    CIDADE         varchar(40),
    UF             char(2),
    LOGOTIPO       bytea,                   -- Windows bitmap
    ATIVO          numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_EMPRESA PRIMARY KEY (CODIGO_EMPRESA),
    CONSTRAINT UK_EMPRESA_CNPJ UNIQUE (CNPJ),
    CONSTRAINT CK_EMPRESA_ATIVO CHECK (ATIVO IN (0, 1))
);

-- A branch (CODIGO_EMPRESA_FILIAL) of a head company (CODIGO_EMPRESA): the head company's ledger
-- accounts serve its branches.
CREATE TABLE kelmo_fis.filial (
    CODIGO_EMPRESA        numeric NOT NULL,
    CODIGO_EMPRESA_FILIAL numeric NOT NULL,
    CONSTRAINT PK_FILIAL PRIMARY KEY (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL),
    CONSTRAINT FK_FILIAL_MATRIZ FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_FILIAL_FILIAL FOREIGN KEY (CODIGO_EMPRESA_FILIAL) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT CK_FILIAL_DISTINTA CHECK (CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL)
);
CREATE INDEX ix_filial_filial ON kelmo_fis.filial (CODIGO_EMPRESA_FILIAL);

-- Ledger accounts of a company. CONTA is the account number that a commitment code refers to in the
-- unified chart; an account with children (KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS) takes no
-- postings. POSSUI_CENTRO_CUSTO 1: a posting needs a cost object.
CREATE TABLE kelmo_fis.conta_contabil (
    CODIGO_CONTA_CONTABIL     numeric       NOT NULL,
    CODIGO_EMPRESA            numeric       NOT NULL,
    CONTA                     numeric       NOT NULL,
    CLASSIFICACAO             varchar(30)   NOT NULL,
    DESCRICAO                 varchar(100)  NOT NULL,
    CODIGO_CONTA_CONTABIL_PAI numeric,
    POSSUI_CENTRO_CUSTO       numeric(1)    DEFAULT 0 NOT NULL,
    ATIVO                     numeric(1)    DEFAULT 1 NOT NULL,
    CONSTRAINT PK_CONTA_CONTABIL PRIMARY KEY (CODIGO_CONTA_CONTABIL),
    CONSTRAINT UK_CONTA_CONTABIL_CONTA UNIQUE (CODIGO_EMPRESA, CONTA),
    CONSTRAINT FK_CONTA_CONTABIL_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_CONTA_CONTABIL_PAI FOREIGN KEY (CODIGO_CONTA_CONTABIL_PAI)
        REFERENCES kelmo_fis.conta_contabil (CODIGO_CONTA_CONTABIL),
    CONSTRAINT CK_CONTA_CONTABIL_PAI CHECK (CODIGO_CONTA_CONTABIL_PAI <> CODIGO_CONTA_CONTABIL),
    CONSTRAINT CK_CONTA_CONTABIL_FLAGS CHECK (POSSUI_CENTRO_CUSTO IN (0, 1) AND ATIVO IN (0, 1))
);
CREATE INDEX ix_conta_contabil_conta ON kelmo_fis.conta_contabil (CONTA);
CREATE INDEX ix_conta_contabil_pai ON kelmo_fis.conta_contabil (CODIGO_CONTA_CONTABIL_PAI);

-- Accounting inconsistencies of a session's last failed posting, written by
-- KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA. KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO
-- shows those of the current session; KELMO_FIS.INCONSISTENCIA_PENDENTE keeps the ones noted and
-- not yet written.
CREATE TABLE kelmo_fis.inconsistencia_dados (
    session_id     varchar(80) DEFAULT kelmo.session_id() NOT NULL,
    pendente       numeric(1)  DEFAULT 0 NOT NULL,
    codigo_empresa numeric,
    data           timestamp(0),
    chave          numeric,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro text,
    CONSTRAINT ck_inconsistencia_pendente CHECK (pendente IN (0, 1))
);
CREATE INDEX ix_inconsistencia_dados ON kelmo_fis.inconsistencia_dados (session_id, pendente);
REVOKE ALL ON kelmo_fis.inconsistencia_dados FROM PUBLIC;

CREATE VIEW kelmo_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM kelmo_fis.inconsistencia_dados
 WHERE session_id = kelmo.session_id() AND pendente = 0
  WITH CASCADED CHECK OPTION;
