-- Schemas KELMO_GER (commitments and cost objects), KELMO_RH (employees) and KELMO_MAN (service
-- orders), and the cost objects each ledger account of KELMO_FIS admits.

-- Commitments. In the unified chart of accounts a financial commitment's code is the number
-- (KELMO_FIS.CONTA_CONTABIL.CONTA) of the ledger account it stands for.
CREATE TABLE kelmo_ger.empenho (
    CODIGO_EMPENHO          numeric       NOT NULL,
    DESCRICAO               varchar(100)  NOT NULL,
    ATIVO                   numeric(1)    DEFAULT 1 NOT NULL,
    TIPO_EMPENHO_FINANCEIRO numeric(1)    DEFAULT 1 NOT NULL,
    CONSTRAINT PK_EMPENHO PRIMARY KEY (CODIGO_EMPENHO),
    CONSTRAINT CK_EMPENHO_FLAGS CHECK (ATIVO IN (0, 1) AND TIPO_EMPENHO_FINANCEIRO IN (0, 1))
);

CREATE TABLE kelmo_ger.objeto_custo (
    CODIGO_OBJETO_CUSTO numeric      NOT NULL,
    DESCRICAO           varchar(60)  NOT NULL,
    ATIVO               numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_OBJETO_CUSTO PRIMARY KEY (CODIGO_OBJETO_CUSTO),
    CONSTRAINT CK_OBJETO_CUSTO_ATIVO CHECK (ATIVO IN (0, 1))
);

CREATE TABLE kelmo_rh.funcionario (
    CODIGO_FUNCIONARIO             numeric      NOT NULL,
    NOME                           varchar(60)  NOT NULL,
    USERNAME                       varchar(30),  -- database user of the employee, when there is one
    CODIGO_EMPRESA                 numeric      NOT NULL,
    CODIGO_OBJETO_CUSTO            numeric,        -- the employee's own cost object
    ALTERAR_EMPENHO_SOLICIT_COMPRA numeric(1),     -- 1: may choose the commitment of a purchase request
    CARGO                          varchar(40),
    DATA_ADMISSAO                  timestamp(0),
    ATIVO                          numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_FUNCIONARIO PRIMARY KEY (CODIGO_FUNCIONARIO),
    CONSTRAINT UK_FUNCIONARIO_USERNAME UNIQUE (USERNAME),
    CONSTRAINT FK_FUNCIONARIO_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_FUNCIONARIO_OBJETO_CUSTO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO),
    CONSTRAINT CK_FUNCIONARIO_FLAGS CHECK (ALTERAR_EMPENHO_SOLICIT_COMPRA IN (0, 1) AND ATIVO IN (0, 1))
);
CREATE INDEX ix_funcionario_empresa ON kelmo_rh.funcionario (CODIGO_EMPRESA);
CREATE INDEX ix_funcionario_objeto_custo ON kelmo_rh.funcionario (CODIGO_OBJETO_CUSTO);

-- Further cost objects an employee may charge.
CREATE TABLE kelmo_ger.objeto_custo_funcionario (
    CODIGO_OBJETO_CUSTO numeric NOT NULL,
    CODIGO_FUNCIONARIO  numeric NOT NULL,
    CONSTRAINT PK_OBJETO_CUSTO_FUNCIONARIO PRIMARY KEY (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO),
    CONSTRAINT FK_OBJ_FUNC_OBJETO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO),
    CONSTRAINT FK_OBJ_FUNC_FUNCIONARIO FOREIGN KEY (CODIGO_FUNCIONARIO)
        REFERENCES kelmo_rh.funcionario (CODIGO_FUNCIONARIO)
);
CREATE INDEX ix_obj_func_funcionario ON kelmo_ger.objeto_custo_funcionario (CODIGO_FUNCIONARIO);

-- Maintenance service orders: open while neither pre-closed nor closed.
CREATE TABLE kelmo_man.ordem_servico (
    SEQUENCIAL_ORDEM_SERVICO numeric       NOT NULL,
    CODIGO_EMPRESA           numeric       NOT NULL,
    DESCRICAO_ORDEM_SERVICO  varchar(200)  NOT NULL,
    DATA_ABERTURA            timestamp(0)  NOT NULL,
    DATA_PRE_ENCERRAMENTO    timestamp(0),
    DATA_ENCERRAMENTO        timestamp(0),
    CONSTRAINT PK_ORDEM_SERVICO PRIMARY KEY (SEQUENCIAL_ORDEM_SERVICO),
    CONSTRAINT FK_ORDEM_SERVICO_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT CK_ORDEM_SERVICO_DATAS CHECK (DATA_PRE_ENCERRAMENTO >= DATA_ABERTURA
                                             AND DATA_ENCERRAMENTO >= DATA_ABERTURA)
);
CREATE INDEX ix_ordem_servico_abertura ON kelmo_man.ordem_servico (DATA_ABERTURA);

-- Cost objects an account admits (its apportionment table).
CREATE TABLE kelmo_fis.conta_contabil_objeto_custo (
    CODIGO_CONTA_CONTABIL numeric NOT NULL,
    CODIGO_OBJETO_CUSTO   numeric NOT NULL,
    CONSTRAINT PK_CONTA_CONTABIL_OBJETO_CUSTO PRIMARY KEY (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO),
    CONSTRAINT FK_CONTA_OBJETO_CONTA FOREIGN KEY (CODIGO_CONTA_CONTABIL)
        REFERENCES kelmo_fis.conta_contabil (CODIGO_CONTA_CONTABIL),
    CONSTRAINT FK_CONTA_OBJETO_OBJETO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO)
);
CREATE INDEX ix_conta_objeto_objeto ON kelmo_fis.conta_contabil_objeto_custo (CODIGO_OBJETO_CUSTO);
