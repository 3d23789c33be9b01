-- Views of schema KELMO_MAT. Their rows depend on the database user of the session (kelmo.ora_user()):
-- a user sees the warehouses and purchase requests of the companies granted to him in
-- KELMO.USUARIO_EMPRESA (the same rule as KELMO.PERMISSAO_EMPRESA).

-- Active warehouses of the user's companies.
CREATE VIEW kelmo_mat.v_almoxarifado AS
SELECT A.CODIGO_ALMOXARIFADO,
       A.NOME,
       A.CODIGO_EMPRESA,
       A.CODIGO_OBJETO_CUSTO,
       A.LOGRADOURO,
       A.CIDADE,
       A.UF,
       A.ATIVO
  FROM kelmo_mat.almoxarifado A
 WHERE A.ATIVO = 1
   AND EXISTS (SELECT 1
                 FROM kelmo.usuario_empresa UE
                WHERE UE.USUARIO = kelmo.ora_user()
                  AND UE.CODIGO_EMPRESA = A.CODIGO_EMPRESA);

-- One row per purchase request of the user's companies, with the names of its material, family,
-- group, unit, origin and service order.
CREATE VIEW kelmo_mat.v_solicitacao_compra_usuario AS
SELECT S.ID_SOLICITACAO_COMPRA,
       S.ANO_SOLICITACAO,
       S.NUMERO_SOLICITACAO,
       S.CODIGO_EMPRESA,
       S.ORIGEM,
       O.DESCRICAO AS DESCRICAO_ORIGIEM,
       S.TIPO,
       S.DATA,
       S.CODIGO_MATERIAL,
       M.NOME AS MATERIAL,
       S.QUANTIDADE,
       M.CODIGO_FAMILIA,
       F.NOME AS FAMILIA,
       M.CODIGO_GRUPO,
       G.NOME AS GRUPO,
       S.CODIGO_UNIDADE_MEDIDA,
       U.DESCRICAO AS UNIDADE_MEDIDA,
       S.CODIGO_ALMOXARIFADO,
       S.CODIGO_OBJETO_CUSTO,
       S.CODIGO_OBJETO_CUSTO_ORCAMENTO,
       S.CODIGO_EMPENHO,
       S.CODIGO_FUNCIONARIO,
       S.SEQUENCIAL_ORDEM_SERVICO,
       OS.DESCRICAO_ORDEM_SERVICO,
       S.APROVADO,
       S.DATA_APROVACAO,
       S.AUTORIZANTE,
       S.ANO_PROCESSO,
       S.NUMERO_PROCESSO,
       S.ORDEM_COMPRA,
       S.ID_ITEM_COMPRA,
       S.DATA_BAIXA,
       S.PREVISAO_ENTREGA,
       S.MARCA,
       S.FORMA,
       S.PRIORIDADE,
       S.OBSERVACAO,
       S.USO_INTERNO,
       S.CODIGO_USUARIO
  FROM kelmo_mat.solicitacao_compra S
  JOIN kelmo_mat.material M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL
  JOIN kelmo_mat.familia F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  JOIN kelmo_mat.grupo G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
  LEFT JOIN kelmo_mat.unidade_medida U
    ON U.CODIGO_UNIDADE_MEDIDA = COALESCE(S.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA)
  LEFT JOIN kelmo_mat.origem_solicitacao O ON O.CODIGO_ORIGEM = S.ORIGEM
  LEFT JOIN kelmo_man.ordem_servico OS ON OS.SEQUENCIAL_ORDEM_SERVICO = S.SEQUENCIAL_ORDEM_SERVICO
 WHERE EXISTS (SELECT 1
                 FROM kelmo.usuario_empresa UE
                WHERE UE.USUARIO = kelmo.ora_user()
                  AND UE.CODIGO_EMPRESA = S.CODIGO_EMPRESA);
