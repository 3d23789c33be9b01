-- Schema KELMO_MAT: materials and their classification, warehouses and stock, purchase orders and
-- purchase requests with their attachments.

CREATE TABLE kelmo_mat.familia (
    CODIGO_FAMILIA numeric      NOT NULL,
    NOME           varchar(60)  NOT NULL,
    CONSTRAINT PK_FAMILIA PRIMARY KEY (CODIGO_FAMILIA)
);

-- Groups of a family. CODIGO_EMPENHO: the group's own commitment; CONTA_CONTABIL: the number of the
-- stock account of the group's materials (used while KELMO.CONFIG_KELMO.UTILIZA_GRUPO_CONTAS is 0).
CREATE TABLE kelmo_mat.grupo (
    CODIGO_FAMILIA numeric      NOT NULL,
    CODIGO_GRUPO   numeric      NOT NULL,
    NOME           varchar(60)  NOT NULL,
    ATIVO          numeric(1)   DEFAULT 1 NOT NULL,
    CODIGO_EMPENHO numeric,
    CONTA_CONTABIL numeric,
    CONSTRAINT PK_GRUPO PRIMARY KEY (CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_GRUPO_FAMILIA FOREIGN KEY (CODIGO_FAMILIA) REFERENCES kelmo_mat.familia (CODIGO_FAMILIA),
    CONSTRAINT FK_GRUPO_EMPENHO FOREIGN KEY (CODIGO_EMPENHO) REFERENCES kelmo_ger.empenho (CODIGO_EMPENHO),
    CONSTRAINT CK_GRUPO_ATIVO CHECK (ATIVO IN (0, 1))
);
CREATE INDEX ix_grupo_empenho ON kelmo_mat.grupo (CODIGO_EMPENHO);

-- Rights of a database user on the materials of a group.
CREATE TABLE kelmo_mat.grupo_usuario (
    CODIGO_FAMILIA  numeric      NOT NULL,
    CODIGO_GRUPO    numeric      NOT NULL,
    USUARIO         varchar(30)  NOT NULL,
    SOLICITA_COMPRA numeric(1)   DEFAULT 0 NOT NULL,  -- 1: may request purchases of the group's materials
    CONSTRAINT PK_GRUPO_USUARIO PRIMARY KEY (CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO),
    CONSTRAINT FK_GRUPO_USUARIO_GRUPO FOREIGN KEY (CODIGO_FAMILIA, CODIGO_GRUPO)
        REFERENCES kelmo_mat.grupo (CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_GRUPO_USUARIO_USUARIO FOREIGN KEY (USUARIO) REFERENCES kelmo.usuario (USUARIO),
    CONSTRAINT CK_GRUPO_USUARIO_SOLICITA CHECK (SOLICITA_COMPRA IN (0, 1))
);
CREATE INDEX ix_grupo_usuario_usuario ON kelmo_mat.grupo_usuario (USUARIO, CODIGO_GRUPO);

-- Commitments configured for a family and group ("Consumo" tab of the group), each with an
-- optional cost object.
CREATE TABLE kelmo_mat.grupo_objeto_empenho (
    CODIGO_FAMILIA      numeric NOT NULL,
    CODIGO_GRUPO        numeric NOT NULL,
    CODIGO_EMPENHO      numeric NOT NULL,
    CODIGO_OBJETO_CUSTO numeric,
    CONSTRAINT PK_GRUPO_OBJETO_EMPENHO PRIMARY KEY (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO),
    CONSTRAINT FK_GRUPO_OBJ_EMP_GRUPO FOREIGN KEY (CODIGO_FAMILIA, CODIGO_GRUPO)
        REFERENCES kelmo_mat.grupo (CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_GRUPO_OBJ_EMP_EMPENHO FOREIGN KEY (CODIGO_EMPENHO) REFERENCES kelmo_ger.empenho (CODIGO_EMPENHO),
    CONSTRAINT FK_GRUPO_OBJ_EMP_OBJETO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO)
);
CREATE INDEX ix_grupo_obj_emp_empenho ON kelmo_mat.grupo_objeto_empenho (CODIGO_EMPENHO);
CREATE INDEX ix_grupo_obj_emp_objeto ON kelmo_mat.grupo_objeto_empenho (CODIGO_OBJETO_CUSTO);

-- Stock account of a family and group per company (used while UTILIZA_GRUPO_CONTAS is 1).
CREATE TABLE kelmo_mat.grupo_conta_contabil (
    CODIGO_EMPRESA numeric NOT NULL,
    CODIGO_FAMILIA numeric NOT NULL,
    CODIGO_GRUPO   numeric NOT NULL,
    CONTA_ESTOQUE  numeric NOT NULL,  -- KELMO_FIS.CONTA_CONTABIL.CODIGO_CONTA_CONTABIL
    CONSTRAINT PK_GRUPO_CONTA_CONTABIL PRIMARY KEY (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_GRUPO_CONTA_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_GRUPO_CONTA_GRUPO FOREIGN KEY (CODIGO_FAMILIA, CODIGO_GRUPO)
        REFERENCES kelmo_mat.grupo (CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_GRUPO_CONTA_CONTA FOREIGN KEY (CONTA_ESTOQUE)
        REFERENCES kelmo_fis.conta_contabil (CODIGO_CONTA_CONTABIL)
);
CREATE INDEX ix_grupo_conta_grupo ON kelmo_mat.grupo_conta_contabil (CODIGO_FAMILIA, CODIGO_GRUPO);
CREATE INDEX ix_grupo_conta_conta ON kelmo_mat.grupo_conta_contabil (CONTA_ESTOQUE);

CREATE TABLE kelmo_mat.unidade_medida (
    CODIGO_UNIDADE_MEDIDA varchar(6)   NOT NULL,
    DESCRICAO             varchar(40)  NOT NULL,
    CONSTRAINT PK_UNIDADE_MEDIDA PRIMARY KEY (CODIGO_UNIDADE_MEDIDA)
);

-- How a material may be bought: CONFIRMA 1 when a purchase needs an approval, COMPRA 1 when it may be
-- bought at all.
CREATE TABLE kelmo_mat.identificacao (
    CODIGO_IDENTIFICACAO numeric      NOT NULL,
    DESCRICAO            varchar(60)  NOT NULL,
    CONFIRMA             numeric(1),
    COMPRA               numeric(1),
    CONSTRAINT PK_IDENTIFICACAO PRIMARY KEY (CODIGO_IDENTIFICACAO),
    CONSTRAINT CK_IDENTIFICACAO_FLAGS CHECK (CONFIRMA IN (0, 1) AND COMPRA IN (0, 1))
);

CREATE TABLE kelmo_mat.almoxarifado (
    CODIGO_ALMOXARIFADO numeric      NOT NULL,
    NOME                varchar(60)  NOT NULL,
    CODIGO_EMPRESA      numeric      NOT NULL,
    CODIGO_OBJETO_CUSTO numeric,        -- cost object charged by stock requests of the warehouse
    LOGRADOURO          varchar(80),
    CIDADE              varchar(40),
    UF                  char(2),
    ATIVO               numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_ALMOXARIFADO PRIMARY KEY (CODIGO_ALMOXARIFADO),
    CONSTRAINT FK_ALMOXARIFADO_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_ALMOXARIFADO_OBJETO_CUSTO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO),
    CONSTRAINT CK_ALMOXARIFADO_ATIVO CHECK (ATIVO IN (0, 1))
);
CREATE INDEX ix_almoxarifado_empresa ON kelmo_mat.almoxarifado (CODIGO_EMPRESA);

-- Storage places (street, shelf, level) inside a warehouse.
CREATE TABLE kelmo_mat.endereco_almoxarifado (
    ID_ENDERECO_ALMOXARIFADO numeric      NOT NULL,
    CODIGO_ALMOXARIFADO      numeric      NOT NULL,
    ENDERECO                 varchar(20)  NOT NULL,
    DESCRICAO                varchar(60),
    CONSTRAINT PK_ENDERECO_ALMOXARIFADO PRIMARY KEY (ID_ENDERECO_ALMOXARIFADO),
    CONSTRAINT UK_ENDERECO_ALMOXARIFADO UNIQUE (CODIGO_ALMOXARIFADO, ENDERECO),
    CONSTRAINT FK_ENDERECO_ALMOXARIFADO FOREIGN KEY (CODIGO_ALMOXARIFADO)
        REFERENCES kelmo_mat.almoxarifado (CODIGO_ALMOXARIFADO)
);

-- Materials. CODIGO_ALMOXARIFADO: default warehouse; SITUACAO 'B' blocked (the latest blocking
-- history entry, when there is one, decides instead); DATA_VISTO: released for purchase on that
-- date (empty: not released); APLICACAO_DIRETA 1: bought for direct application, not for stock;
-- TIPO_MATERIAL 'M' material, 'S' service; LEAD_TIME: days from request to delivery.
CREATE TABLE kelmo_mat.material (
    CODIGO_MATERIAL       numeric       NOT NULL,
    NOME                  varchar(120)  NOT NULL,
    CODIGO_FAMILIA        numeric       NOT NULL,
    CODIGO_GRUPO          numeric       NOT NULL,
    CODIGO_UNIDADE_MEDIDA varchar(6)    NOT NULL,
    CODIGO_IDENTIFICACAO  numeric,
    CODIGO_ALMOXARIFADO   numeric,
    APLICACAO_DIRETA      numeric(1),
    TIPO_MATERIAL         char(1)       DEFAULT 'M' NOT NULL,
    SITUACAO              char(1)       DEFAULT 'A' NOT NULL,
    DATA_VISTO            timestamp(0),
    LEAD_TIME             numeric(4),
    ESTOQUE_MINIMO        numeric(15,4),
    ESTOQUE_MAXIMO        numeric(15,4),
    CONSTRAINT PK_MATERIAL PRIMARY KEY (CODIGO_MATERIAL),
    CONSTRAINT FK_MATERIAL_GRUPO FOREIGN KEY (CODIGO_FAMILIA, CODIGO_GRUPO)
        REFERENCES kelmo_mat.grupo (CODIGO_FAMILIA, CODIGO_GRUPO),
    CONSTRAINT FK_MATERIAL_UNIDADE FOREIGN KEY (CODIGO_UNIDADE_MEDIDA)
        REFERENCES kelmo_mat.unidade_medida (CODIGO_UNIDADE_MEDIDA),
    CONSTRAINT FK_MATERIAL_IDENTIFICACAO FOREIGN KEY (CODIGO_IDENTIFICACAO)
        REFERENCES kelmo_mat.identificacao (CODIGO_IDENTIFICACAO),
    CONSTRAINT FK_MATERIAL_ALMOXARIFADO FOREIGN KEY (CODIGO_ALMOXARIFADO)
        REFERENCES kelmo_mat.almoxarifado (CODIGO_ALMOXARIFADO),
    CONSTRAINT CK_MATERIAL_APLICACAO_DIRETA CHECK (APLICACAO_DIRETA IN (0, 1)),
    CONSTRAINT CK_MATERIAL_TIPO CHECK (TIPO_MATERIAL IN ('M', 'S')),
    CONSTRAINT CK_MATERIAL_SITUACAO CHECK (SITUACAO IN ('A', 'B')),
    CONSTRAINT CK_MATERIAL_LEAD_TIME CHECK (LEAD_TIME >= 0),
    CONSTRAINT CK_MATERIAL_ESTOQUE CHECK (ESTOQUE_MINIMO >= 0 AND ESTOQUE_MAXIMO >= ESTOQUE_MINIMO)
);
CREATE INDEX ix_material_grupo ON kelmo_mat.material (CODIGO_FAMILIA, CODIGO_GRUPO);
CREATE INDEX ix_material_nome ON kelmo_mat.material (NOME);
CREATE INDEX ix_material_unidade ON kelmo_mat.material (CODIGO_UNIDADE_MEDIDA);
CREATE INDEX ix_material_identificacao ON kelmo_mat.material (CODIGO_IDENTIFICACAO);
CREATE INDEX ix_material_almoxarifado ON kelmo_mat.material (CODIGO_ALMOXARIFADO);

-- Blocking ('B') and unblocking ('D') of a material; the entry with the greatest ID is the latest.
CREATE TABLE kelmo_mat.historico_bloqueio_material (
    ID_HISTORICO_BLOQUEIO_MATERIAL numeric       NOT NULL,
    CODIGO_MATERIAL                numeric       NOT NULL,
    DATA                           timestamp(0)  NOT NULL,
    TIPO                           char(1)       NOT NULL,
    MOTIVO                         varchar(200),
    USUARIO                        varchar(30),
    CONSTRAINT PK_HISTORICO_BLOQUEIO_MATERIAL PRIMARY KEY (ID_HISTORICO_BLOQUEIO_MATERIAL),
    CONSTRAINT FK_HISTORICO_BLOQUEIO_MATERIAL FOREIGN KEY (CODIGO_MATERIAL)
        REFERENCES kelmo_mat.material (CODIGO_MATERIAL),
    CONSTRAINT CK_HISTORICO_BLOQUEIO_TIPO CHECK (TIPO IN ('B', 'D'))
);
CREATE INDEX ix_historico_bloqueio_material ON kelmo_mat.historico_bloqueio_material
    (CODIGO_MATERIAL, ID_HISTORICO_BLOQUEIO_MATERIAL);

-- Units a material is bought in; exactly one may be the default.
CREATE TABLE kelmo_mat.conversao_unidade (
    CODIGO_MATERIAL          numeric       NOT NULL,
    UNIDADE_MEDIDA_CONVERSAO varchar(6)    NOT NULL,
    FATOR_CONVERSAO          numeric(15,6) DEFAULT 1 NOT NULL,
    UNIDADE_DEFAULT          numeric(1)    DEFAULT 0 NOT NULL,
    CONSTRAINT PK_CONVERSAO_UNIDADE PRIMARY KEY (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO),
    CONSTRAINT FK_CONVERSAO_MATERIAL FOREIGN KEY (CODIGO_MATERIAL) REFERENCES kelmo_mat.material (CODIGO_MATERIAL),
    CONSTRAINT FK_CONVERSAO_UNIDADE FOREIGN KEY (UNIDADE_MEDIDA_CONVERSAO)
        REFERENCES kelmo_mat.unidade_medida (CODIGO_UNIDADE_MEDIDA),
    CONSTRAINT CK_CONVERSAO_FATOR CHECK (FATOR_CONVERSAO > 0),
    CONSTRAINT CK_CONVERSAO_DEFAULT CHECK (UNIDADE_DEFAULT IN (0, 1))
);
CREATE UNIQUE INDEX uk_conversao_unidade_default ON kelmo_mat.conversao_unidade (CODIGO_MATERIAL)
    WHERE UNIDADE_DEFAULT = 1;
CREATE INDEX ix_conversao_unidade ON kelmo_mat.conversao_unidade (UNIDADE_MEDIDA_CONVERSAO);

-- A material kept in a warehouse, at an optional storage place, with its own limits.
CREATE TABLE kelmo_mat.estoque (
    CODIGO_ALMOXARIFADO      numeric      NOT NULL,
    CODIGO_MATERIAL          numeric      NOT NULL,
    ID_ENDERECO_ALMOXARIFADO numeric,
    ESTOQUE_MINIMO           numeric(15,4),
    ESTOQUE_MAXIMO           numeric(15,4),
    ATIVO                    numeric(1)   DEFAULT 1 NOT NULL,
    CONSTRAINT PK_ESTOQUE PRIMARY KEY (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL),
    CONSTRAINT FK_ESTOQUE_ALMOXARIFADO FOREIGN KEY (CODIGO_ALMOXARIFADO)
        REFERENCES kelmo_mat.almoxarifado (CODIGO_ALMOXARIFADO),
    CONSTRAINT FK_ESTOQUE_MATERIAL FOREIGN KEY (CODIGO_MATERIAL) REFERENCES kelmo_mat.material (CODIGO_MATERIAL),
    CONSTRAINT FK_ESTOQUE_ENDERECO FOREIGN KEY (ID_ENDERECO_ALMOXARIFADO)
        REFERENCES kelmo_mat.endereco_almoxarifado (ID_ENDERECO_ALMOXARIFADO),
    CONSTRAINT CK_ESTOQUE_LIMITES CHECK (ESTOQUE_MINIMO >= 0 AND ESTOQUE_MAXIMO >= ESTOQUE_MINIMO),
    CONSTRAINT CK_ESTOQUE_ATIVO CHECK (ATIVO IN (0, 1))
);
CREATE INDEX ix_estoque_material ON kelmo_mat.estoque (CODIGO_MATERIAL);
CREATE INDEX ix_estoque_endereco ON kelmo_mat.estoque (ID_ENDERECO_ALMOXARIFADO);

-- Stock movements: entries ('E') and exits ('S') of a material in a warehouse.
CREATE TABLE kelmo_mat.movimento_estoque (
    ID_MOVIMENTO_ESTOQUE INTEGER      NOT NULL,
    CODIGO_ALMOXARIFADO  numeric      NOT NULL,
    CODIGO_MATERIAL      numeric      NOT NULL,
    DATA                 timestamp(0) NOT NULL,
    TIPO_MOVIMENTO       char(1)      NOT NULL,
    QUANTIDADE           numeric(15,4) NOT NULL,
    VALOR_UNITARIO       numeric(15,4),
    CONSTRAINT PK_MOVIMENTO_ESTOQUE PRIMARY KEY (ID_MOVIMENTO_ESTOQUE),
    CONSTRAINT FK_MOVIMENTO_ESTOQUE FOREIGN KEY (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL)
        REFERENCES kelmo_mat.estoque (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL),
    CONSTRAINT CK_MOVIMENTO_ESTOQUE_TIPO CHECK (TIPO_MOVIMENTO IN ('E', 'S')),
    CONSTRAINT CK_MOVIMENTO_ESTOQUE_QUANTIDADE CHECK (QUANTIDADE > 0)
);
CREATE INDEX ix_movimento_estoque ON kelmo_mat.movimento_estoque
    (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA);
CREATE INDEX ix_movimento_estoque_estoque ON kelmo_mat.movimento_estoque
    (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL);

-- Purchase orders: SITUACAO 'A' open, 'E' closed (fully received), 'C' cancelled.
CREATE TABLE kelmo_mat.ordem_compra (
    ANO_ORDEM_COMPRA    numeric(4)   NOT NULL,
    NUMERO_ORDEM_COMPRA numeric(10)  NOT NULL,
    CODIGO_EMPRESA      numeric      NOT NULL,
    DATA                timestamp(0) NOT NULL,
    FORNECEDOR          varchar(60)  NOT NULL,
    SITUACAO            char(1)      DEFAULT 'A' NOT NULL,
    CONSTRAINT PK_ORDEM_COMPRA PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA),
    CONSTRAINT FK_ORDEM_COMPRA_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT CK_ORDEM_COMPRA_SITUACAO CHECK (SITUACAO IN ('A', 'E', 'C'))
);
CREATE INDEX ix_ordem_compra_empresa ON kelmo_mat.ordem_compra (CODIGO_EMPRESA, DATA);

CREATE TABLE kelmo_mat.item_ordem_compra (
    ID_ITEM_COMPRA      numeric      NOT NULL,
    ANO_ORDEM_COMPRA    numeric(4)   NOT NULL,
    NUMERO_ORDEM_COMPRA numeric(10)  NOT NULL,
    CODIGO_MATERIAL     numeric      NOT NULL,
    CODIGO_ALMOXARIFADO numeric,
    QUANTIDADE          numeric(15,4) NOT NULL,
    QUANTIDADE_RECEBIDA numeric(15,4) DEFAULT 0 NOT NULL,
    VALOR_UNITARIO      numeric(15,4) NOT NULL,
    CONSTRAINT PK_ITEM_ORDEM_COMPRA PRIMARY KEY (ID_ITEM_COMPRA),
    CONSTRAINT FK_ITEM_ORDEM_COMPRA_ORDEM FOREIGN KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)
        REFERENCES kelmo_mat.ordem_compra (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA),
    CONSTRAINT FK_ITEM_ORDEM_COMPRA_MATERIAL FOREIGN KEY (CODIGO_MATERIAL)
        REFERENCES kelmo_mat.material (CODIGO_MATERIAL),
    CONSTRAINT FK_ITEM_ORDEM_COMPRA_ALMOX FOREIGN KEY (CODIGO_ALMOXARIFADO)
        REFERENCES kelmo_mat.almoxarifado (CODIGO_ALMOXARIFADO),
    CONSTRAINT CK_ITEM_ORDEM_COMPRA_QUANTIDADE CHECK (QUANTIDADE > 0 AND QUANTIDADE_RECEBIDA >= 0),
    CONSTRAINT CK_ITEM_ORDEM_COMPRA_VALOR CHECK (VALOR_UNITARIO >= 0)
);
CREATE INDEX ix_item_ordem_compra_ordem ON kelmo_mat.item_ordem_compra
    (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA);
CREATE INDEX ix_item_ordem_compra_material ON kelmo_mat.item_ordem_compra (CODIGO_MATERIAL);
CREATE INDEX ix_item_ordem_compra_almox ON kelmo_mat.item_ordem_compra (CODIGO_ALMOXARIFADO);

-- Where a purchase request came from.
CREATE TABLE kelmo_mat.origem_solicitacao (
    CODIGO_ORIGEM numeric(2)   NOT NULL,
    DESCRICAO     varchar(40)  NOT NULL,
    CONSTRAINT PK_ORIGEM_SOLICITACAO PRIMARY KEY (CODIGO_ORIGEM)
);

-- Purchase requests, keyed by year and number (the number comes from KELMO_MAT.SQ_SOLICITACAO_COMPRA).
-- ID_SOLICITACAO_COMPRA (from KELMO_MAT.SQ_ID_SOLICITACAO_COMPRA) and CODIGO_USUARIO are filled by the
-- trigger of 08_triggers.sql when the row leaves them empty.
-- APROVADO 'P' waiting, 'S' approved, 'N' not approved. A purchase process (ANO_PROCESSO,
-- NUMERO_PROCESSO) is being bought; ORDEM_COMPRA > 0 once its purchase order exists, and
-- ID_ITEM_COMPRA names the order item. DATA_BAIXA: written off from stock.
CREATE TABLE kelmo_mat.solicitacao_compra (
    ID_SOLICITACAO_COMPRA         integer        NOT NULL,
    ANO_SOLICITACAO               numeric(4)     NOT NULL,
    NUMERO_SOLICITACAO            numeric(10)    NOT NULL,
    CODIGO_EMPRESA                numeric        NOT NULL,
    ORIGEM                        numeric(2)     DEFAULT 1 NOT NULL,
    TIPO                          numeric(1)     DEFAULT 1 NOT NULL,
    DATA                          timestamp(0)   NOT NULL,
    CODIGO_MATERIAL               numeric        NOT NULL,
    QUANTIDADE                    numeric(15,4)  NOT NULL,
    CODIGO_UNIDADE_MEDIDA         varchar(6),
    CODIGO_ALMOXARIFADO           numeric,
    CODIGO_OBJETO_CUSTO           numeric,
    CODIGO_OBJETO_CUSTO_ORCAMENTO numeric,
    CODIGO_EMPENHO                numeric,
    CODIGO_FUNCIONARIO            numeric,
    SEQUENCIAL_ORDEM_SERVICO      numeric,
    APROVADO                      char(1),
    DATA_APROVACAO                timestamp(0),
    AUTORIZANTE                   varchar(30),
    ANO_PROCESSO                  numeric(4),
    NUMERO_PROCESSO               numeric(10),
    ORDEM_COMPRA                  numeric(10)    DEFAULT 0 NOT NULL,
    ID_ITEM_COMPRA                numeric,
    DATA_BAIXA                    timestamp(0),
    PREVISAO_ENTREGA              timestamp(0),
    MARCA                         varchar(60),
    FORMA                         numeric(1),
    PRIORIDADE                    numeric(1)     DEFAULT 0,
    OBSERVACAO                    varchar(1024),
    USO_INTERNO                   varchar(250),
    CODIGO_USUARIO                varchar(30),
    CONSTRAINT PK_SOLICITACAO_COMPRA PRIMARY KEY (ID_SOLICITACAO_COMPRA),
    CONSTRAINT UK_SOLICITACAO_COMPRA UNIQUE (ANO_SOLICITACAO, NUMERO_SOLICITACAO),
    CONSTRAINT FK_SOLICITACAO_EMPRESA FOREIGN KEY (CODIGO_EMPRESA) REFERENCES kelmo_fis.empresa (CODIGO_EMPRESA),
    CONSTRAINT FK_SOLICITACAO_ORIGEM FOREIGN KEY (ORIGEM) REFERENCES kelmo_mat.origem_solicitacao (CODIGO_ORIGEM),
    CONSTRAINT FK_SOLICITACAO_MATERIAL FOREIGN KEY (CODIGO_MATERIAL) REFERENCES kelmo_mat.material (CODIGO_MATERIAL),
    CONSTRAINT FK_SOLICITACAO_UNIDADE FOREIGN KEY (CODIGO_UNIDADE_MEDIDA)
        REFERENCES kelmo_mat.unidade_medida (CODIGO_UNIDADE_MEDIDA),
    CONSTRAINT FK_SOLICITACAO_ALMOXARIFADO FOREIGN KEY (CODIGO_ALMOXARIFADO)
        REFERENCES kelmo_mat.almoxarifado (CODIGO_ALMOXARIFADO),
    CONSTRAINT FK_SOLICITACAO_OBJETO_CUSTO FOREIGN KEY (CODIGO_OBJETO_CUSTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO),
    CONSTRAINT FK_SOLICITACAO_OBJETO_ORCAMENTO FOREIGN KEY (CODIGO_OBJETO_CUSTO_ORCAMENTO)
        REFERENCES kelmo_ger.objeto_custo (CODIGO_OBJETO_CUSTO),
    CONSTRAINT FK_SOLICITACAO_FUNCIONARIO FOREIGN KEY (CODIGO_FUNCIONARIO)
        REFERENCES kelmo_rh.funcionario (CODIGO_FUNCIONARIO),
    CONSTRAINT FK_SOLICITACAO_ORDEM_SERVICO FOREIGN KEY (SEQUENCIAL_ORDEM_SERVICO)
        REFERENCES kelmo_man.ordem_servico (SEQUENCIAL_ORDEM_SERVICO),
    CONSTRAINT FK_SOLICITACAO_ITEM_COMPRA FOREIGN KEY (ID_ITEM_COMPRA)
        REFERENCES kelmo_mat.item_ordem_compra (ID_ITEM_COMPRA),
    CONSTRAINT CK_SOLICITACAO_COMPRA_TIPO CHECK (TIPO IN (1, 2)),
    CONSTRAINT CK_SOLICITACAO_COMPRA_QUANTIDADE CHECK (QUANTIDADE > 0),
    CONSTRAINT CK_SOLICITACAO_COMPRA_APROVADO CHECK (APROVADO IN ('P', 'S', 'N')),
    CONSTRAINT CK_SOLICITACAO_COMPRA_ORDEM CHECK (ORDEM_COMPRA >= 0),
    CONSTRAINT CK_SOLICITACAO_COMPRA_PRIORIDADE CHECK (PRIORIDADE IN (0, 1))
);
CREATE INDEX ix_solicitacao_compra_data ON kelmo_mat.solicitacao_compra (DATA);
CREATE INDEX ix_solicitacao_compra_empresa ON kelmo_mat.solicitacao_compra (CODIGO_EMPRESA, DATA);
CREATE INDEX ix_solicitacao_compra_material ON kelmo_mat.solicitacao_compra
    (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO);
-- Most requests have no order item or process yet: only those that have one are indexed.
CREATE INDEX ix_solicitacao_compra_item ON kelmo_mat.solicitacao_compra (ID_ITEM_COMPRA)
    WHERE ID_ITEM_COMPRA IS NOT NULL;
CREATE INDEX ix_solicitacao_compra_processo ON kelmo_mat.solicitacao_compra
    (ANO_PROCESSO, NUMERO_PROCESSO) WHERE NUMERO_PROCESSO IS NOT NULL;

-- Files attached to a purchase request.
CREATE TABLE kelmo_mat.solicitacao_compra_anexos (
    ID_SOLICITACAO_COMPRA_ANEXOS numeric       NOT NULL,
    ANO_SOLICITACAO              numeric(4)    NOT NULL,
    NUMERO_SOLICITACAO           numeric(10)   NOT NULL,
    NOME_ARQUIVO                 varchar(255)  NOT NULL,
    OBSERVACAO                   varchar(255),
    ANEXO                        bytea,
    ENVIAR_FORNECEDOR            numeric(1)    DEFAULT 1 NOT NULL,
    USUARIO                      varchar(30),
    DATA                         timestamp(0),
    CONSTRAINT PK_SOLICITACAO_COMPRA_ANEXOS PRIMARY KEY (ID_SOLICITACAO_COMPRA_ANEXOS),
    CONSTRAINT FK_SOLICITACAO_COMPRA_ANEXOS FOREIGN KEY (ANO_SOLICITACAO, NUMERO_SOLICITACAO)
        REFERENCES kelmo_mat.solicitacao_compra (ANO_SOLICITACAO, NUMERO_SOLICITACAO),
    CONSTRAINT CK_SOLICITACAO_ANEXOS_ENVIAR CHECK (ENVIAR_FORNECEDOR IN (0, 1))
);
CREATE INDEX ix_solicitacao_compra_anexos ON kelmo_mat.solicitacao_compra_anexos
    (ANO_SOLICITACAO, NUMERO_SOLICITACAO);

-- Sequences: a value once drawn stays used, whatever happens to the transaction that drew it.
CREATE SEQUENCE kelmo_mat.sq_solicitacao_compra MINVALUE 1 MAXVALUE 999999999999 START WITH 1 NO CYCLE;
CREATE SEQUENCE kelmo_mat.sq_solicitacao_compra_anexos MINVALUE 1 MAXVALUE 999999999999 START WITH 1 NO CYCLE;
CREATE SEQUENCE kelmo_mat.sq_id_solicitacao_compra MINVALUE 1 MAXVALUE 2147483647 START WITH 1 NO CYCLE
    OWNED BY kelmo_mat.solicitacao_compra.id_solicitacao_compra;
