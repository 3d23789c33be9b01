-- Rows every installation starts with: the configuration row, the request origins, the sequences,
-- the system's role (locked until a password is set) and the readable error texts.

INSERT INTO "KELMO.CONFIG_KELMO" (CODIGO_CONFIG) VALUES (1);

INSERT INTO "KELMO_MAT.ORIGEM_SOLICITACAO" (CODIGO_ORIGEM, DESCRICAO) VALUES
    (1, 'Usuário'),
    (2, 'Estoque Mínimo'),
    (3, 'Manutenção'),
    (4, 'Projeto');

INSERT INTO "SYS.SEQUENCES" (SEQUENCE_NAME, START_WITH) VALUES
    ('KELMO_MAT.SQ_SOLICITACAO_COMPRA', 1),
    ('KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS', 1);

INSERT INTO "SYS.ROLES" (ROLE_NAME) VALUES ('KELMO_USER');

INSERT INTO "KELMO.MENSAGEM_ERRO" (ID_MENSAGEM_ERRO, PADRAO, MENSAGEM) VALUES
    (10, 'UNIQUE constraint failed: KELMO\_MAT.SOLICITACAO\_COMPRA.ANO\_SOLICITACAO, KELMO\_MAT.SOLICITACAO\_COMPRA.NUMERO\_SOLICITACAO%',
     'Já existe uma solicitação de compra com este ano e número.'),
    (20, 'UNIQUE constraint failed: %',
     'Registro já cadastrado: já existe um registro com o mesmo valor em {DETALHE}.'),
    (30, 'ORA-00001:%',
     'Registro já cadastrado: a chave informada já existe.'),
    (40, 'FOREIGN KEY constraint failed%',
     'Operação não permitida: o registro faz referência a um cadastro inexistente ou possui registros dependentes.'),
    (50, 'ORA-02291:%',
     'Cadastro relacionado não encontrado: verifique os códigos informados.'),
    (60, 'ORA-02292:%',
     'O registro não pode ser excluído, pois possui registros dependentes.'),
    (70, 'NOT NULL constraint failed: %',
     'O campo {COLUNA} é de preenchimento obrigatório.'),
    (80, 'ORA-01400:%',
     'Campo obrigatório não informado.'),
    (90, 'CHECK constraint failed: CK\_SOLICITACAO\_COMPRA\_QUANTIDADE%',
     'A quantidade da solicitação deve ser maior que zero.'),
    (100, 'CHECK constraint failed: CK\_SOLICITACAO\_COMPRA\_APROVADO%',
     'Situação de aprovação inválida: use P (aguardando), S (aprovada) ou N (não aprovada).'),
    (110, 'CHECK constraint failed: CK\_SOLICITACAO\_COMPRA\_TIPO%',
     'Tipo de solicitação inválido: use 1 (Estoque) ou 2 (Aplicação Direta).'),
    (120, 'CHECK constraint failed: %',
     'Valor inválido: o registro não atende à regra {DETALHE}.'),
    (130, 'ORA-02290:%',
     'Valor inválido: o registro não atende a uma regra do cadastro.'),
    (140, 'ORA-01979:%',
     'Senha inválida para o papel de acesso do sistema. Contate o administrador do banco de dados.'),
    (150, 'ORA-01919:%',
     'Papel de acesso do sistema inexistente no banco de dados. Contate o administrador do banco de dados.'),
    (160, 'ORA-01017:%',
     'Usuário inválido ou inativo: conexão recusada.'),
    (165, 'ORA-28000:%',
     'Usuário bloqueado: conexão recusada.'),
    (170, 'ORA-01012:%',
     'Sessão sem usuário conectado ao banco de dados.'),
    (180, 'ORA-02289:%',
     'Sequência inexistente no banco de dados.'),
    (190, 'ORA-08002:%',
     'O valor atual da sequência ainda não foi gerado nesta sessão.'),
    (200, 'ORA-08004:%',
     'A sequência atingiu o seu valor máximo.'),
    (210, 'ORA-01722:%',
     'Número inválido.'),
    (220, 'ORA-01861:%',
     'Data inválida.'),
    (230, 'ORA-00054:%',
     'Registro em uso por outro usuário. Tente novamente em instantes.'),
    (240, 'database is locked%',
     'O banco de dados está ocupado por outro usuário. Tente novamente em instantes.'),
    (250, 'ORA-20___: %',
     '{DETALHE}');
