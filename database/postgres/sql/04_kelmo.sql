-- Schema KELMO: database users of the system, their rights per company and per screen, the
-- installation's configuration row and the readable texts of error messages.

CREATE TABLE kelmo.usuario (
    USUARIO        varchar(30)  NOT NULL,  -- database user name, in capitals
    NOME           varchar(60)  NOT NULL,
    CODIGO_EMPRESA numeric,                 -- company made current when the user logs on
    ATIVO          numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_USUARIO PRIMARY KEY (USUARIO),
    CONSTRAINT FK_USUARIO_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT CK_USUARIO_ATIVO CHECK (ATIVO IN (0, 1))
);

-- Companies a user may work with (KELMO.PERMISSAO_EMPRESA).
CREATE TABLE kelmo.usuario_empresa (
    USUARIO        varchar(30)  NOT NULL,
    CODIGO_EMPRESA numeric      NOT NULL,
    CONSTRAINT PK_USUARIO_EMPRESA PRIMARY KEY (USUARIO, CODIGO_EMPRESA),
    CONSTRAINT FK_USUARIO_EMPRESA_USUARIO FOREIGN KEY (USUARIO) REFERENCES kelmo.usuario (USUARIO),
    CONSTRAINT FK_USUARIO_EMPRESA_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA)
);
CREATE INDEX ix_usuario_empresa_empresa ON kelmo.usuario_empresa (CODIGO_EMPRESA);

-- What a user may not do on a screen (KELMO.PKG_KELMO.GET_NO_INSERT, GET_NO_UPDATE, GET_NO_DELETE).
-- TELA is the screen's name in capitals, as the host names it with KELMO.PKG_KELMO.SET_TELA.
CREATE TABLE kelmo.permissao_tela (
    USUARIO   varchar(30)  NOT NULL,
    TELA      varchar(60)  NOT NULL,
    NO_INSERT numeric(1)   DEFAULT 0 NOT NULL,
    NO_UPDATE numeric(1)   DEFAULT 0 NOT NULL,
    NO_DELETE numeric(1)   DEFAULT 0 NOT NULL,
    CONSTRAINT PK_PERMISSAO_TELA PRIMARY KEY (USUARIO, TELA),
    CONSTRAINT FK_PERMISSAO_TELA_USUARIO FOREIGN KEY (USUARIO) REFERENCES kelmo.usuario (USUARIO),
    CONSTRAINT CK_PERMISSAO_TELA_FLAGS CHECK (NO_INSERT IN (0, 1) AND NO_UPDATE IN (0, 1) AND NO_DELETE IN (0, 1))
);

-- The installation's switches: exactly one row.
CREATE TABLE kelmo.config_kelmo (
    CODIGO_CONFIG                numeric(1) DEFAULT 1 NOT NULL,
    UTILIZA_BAIXA_SOLICIT_COMPRA numeric(1) DEFAULT 0 NOT NULL,  -- requests are written off from stock
    PLANO_CONTAS_UNIFICADO       numeric(1) DEFAULT 0 NOT NULL,  -- ledger accounts take the place of commitments
    UTILIZA_REPLICACAO_DADOS     numeric(1) DEFAULT 0 NOT NULL,  -- the company of a request is fixed
    DATA_SOLICITACAO_COMPRA      numeric(1) DEFAULT 1 NOT NULL,  -- the request date may be typed
    UTILIZA_LEAD_TIME            numeric(1) DEFAULT 0 NOT NULL,  -- delivery forecast from the lead time
    UTILIZA_GRUPO_CONTAS         numeric(1) DEFAULT 0 NOT NULL,  -- stock accounts per company and group
    CONSTRAINT PK_CONFIG_KELMO PRIMARY KEY (CODIGO_CONFIG),
    CONSTRAINT CK_CONFIG_KELMO_UNICA CHECK (CODIGO_CONFIG = 1),
    CONSTRAINT CK_CONFIG_KELMO_CHAVES CHECK (UTILIZA_BAIXA_SOLICIT_COMPRA IN (0, 1) AND PLANO_CONTAS_UNIFICADO IN (0, 1)
                                             AND UTILIZA_REPLICACAO_DADOS IN (0, 1) AND DATA_SOLICITACAO_COMPRA IN (0, 1)
                                             AND UTILIZA_LEAD_TIME IN (0, 1) AND UTILIZA_GRUPO_CONTAS IN (0, 1))
);

-- Readable texts for raw error messages (KELMO.PKG_ERRO.MENSAGEM_ERRO). PADRAO is a LIKE pattern
-- matched case-sensitively against the whole raw message ('%' any text, '_' one character,
-- '\' escapes); the row with the lowest ID that matches wins. In MENSAGEM, {DETALHE} stands for the
-- raw text after its first ': ' and {COLUNA} for the last dotted part of that detail.
CREATE TABLE kelmo.mensagem_erro (
    ID_MENSAGEM_ERRO numeric        NOT NULL,
    PADRAO           varchar(400)   NOT NULL,
    MENSAGEM         varchar(2000)  NOT NULL,
    CONSTRAINT PK_MENSAGEM_ERRO PRIMARY KEY (ID_MENSAGEM_ERRO),
    CONSTRAINT UK_MENSAGEM_ERRO_PADRAO UNIQUE (PADRAO)
);

-- Roles enabled with SET ROLE ... IDENTIFIED BY (kelmo.ora_set_role): only the salted hash of the
-- password is kept (crypt() with a Blowfish salt). A role without a hash is locked.
CREATE TABLE kelmo.ora_role (
    role_name     varchar(30) NOT NULL,
    password_hash text,
    CONSTRAINT pk_ora_role PRIMARY KEY (role_name)
);
REVOKE ALL ON kelmo.ora_role FROM PUBLIC;

-- Values a program leaves for another one on the same database session (the host's hand-over rows
-- among them). The rows of every session live in KELMO.KELMO_SESSION_DADOS; the view
-- KELMO.KELMO_SESSION shows, and lets insert, change and delete, only those of the current session.
CREATE TABLE kelmo.kelmo_session_dados (
    session_id varchar(80)   DEFAULT kelmo.session_id() NOT NULL,
    name       varchar(100)  NOT NULL,
    c_value    varchar(4000),
    n_value    numeric
);
CREATE INDEX ix_kelmo_session_dados ON kelmo.kelmo_session_dados (session_id, name);
REVOKE ALL ON kelmo.kelmo_session_dados FROM PUBLIC;

CREATE VIEW kelmo.kelmo_session WITH (security_barrier) AS
SELECT name, c_value, n_value
  FROM kelmo.kelmo_session_dados
 WHERE session_id = kelmo.session_id()
  WITH CASCADED CHECK OPTION;

-- The company and the screen each database session named (KELMO.PKG_KELMO.SET_EMPRESA, SET_TELA):
-- session state, written outside the session's transaction (kelmo.executa_autonoma) so that no
-- rollback takes it back. EMPRESA is '-' for none and Null for the user's own company; TELA is the
-- screen's name in capitals. Reached only through kelmo.estado_sessao and kelmo.grava_estado_sessao.
CREATE TABLE kelmo.sessao_estado (
    session_id varchar(80)  NOT NULL,
    empresa    varchar(40),
    tela       varchar(100),
    CONSTRAINT pk_sessao_estado PRIMARY KEY (session_id)
);
REVOKE ALL ON kelmo.sessao_estado FROM PUBLIC;
