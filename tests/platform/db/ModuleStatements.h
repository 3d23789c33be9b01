#pragma once

// The statements as the system's modules send them to the database: markers, program tags and
// spacing included. The tests of each engine's rewriting run every one of them as sent.

inline constexpr const char* kModuleStatements[] = {
    // Session and permissions
    "SELECT NVL(kelmo.pkg_kelmo.get_NO_INSERT,0) NO_INSERT, NVL(kelmo.pkg_kelmo.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(kelmo.pkg_kelmo.get_NO_DELETE,0) NO_DELETE from DUAL",
    "BEGIN KELMO.SET_NLS_PARAMETERS; END;",
    "BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;",
    "SET ROLE KELMO_USER IDENTIFIED BY Q7W2E9R4T6Y1U8I3O5P0A2S4D6F8G",
    "select RAZAO_SOCIAL NOME from KELMO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
    "SELECT LOGOTIPO FROM KELMO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KELMO.PKG_KELMO.GET_EMPRESA",
    "SELECT USER USER FROM DUAL",
    "SELECT nome FROM KELMO_RH.FUNCIONARIO WHERE codigo_funcionario = :1\nAND (nome IS NOT NULL)",
    "SELECT Utiliza_Baixa_Solicit_Compra FROM KELMO.CONFIG_KELMO",
    "select KELMO.PKG_KELMO.Get_Empresa EMPRESA from dual",
    "SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL SEQUENCIAL FROM DUAL",
    "SELECT SYSDATE Data FROM DUAL",
    "select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value",
    "delete kelmo.kelmo_session where name like '*BDE*%'",
    // Error translation
    "select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual",
    "BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;",
    "BEGIN\n  KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
    "  DELETE FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;",
    "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom kelmo_fis.inconsistencia_contabilizacao "
    "i\n"
    "order by i.data,\ni.especie",
    // Browse frame: remembered filter criteria
    "SELECT '  ' CONECTOR, '                              ' CAMPO, '               ' OPERADOR,\n"
    "       '                                        ' VALOR1, '                                        ' "
    "VALOR2\n"
    "  FROM DUAL\n where 1 = 0",
    // Purchase-request browser, then with a filter and a sort appended
    "SELECT T.*\nFROM (\nSELECT /*PRG# 2076*/ S.*,\n       EMP.RAZAO_SOCIAL,\n"
    "       OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,\n       E.DESCRICAO DESCRICAO_EMPENHO,\n"
    "       FUNC.NOME NOME_FUNCIONARIO,\n       ALM.NOME NOME_ALMOXARIFADO\n"
    "  FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S\n"
    "  LEFT JOIN KELMO_FIS.EMPRESA EMP ON S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA\n"
    "  LEFT JOIN KELMO_GER.OBJETO_CUSTO OC ON S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo\n"
    "  LEFT JOIN KELMO_GER.EMPENHO E ON S.codigo_empenho = E.codigo_empenho\n"
    "  LEFT JOIN KELMO_RH.FUNCIONARIO FUNC ON S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO\n"
    "  LEFT JOIN KELMO_MAT.ALMOXARIFADO ALM ON S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO\n"
    " WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)\n"
    "/* filtro situacao */\n"
    "   AND ((:AGUARDANDO = 'S' and S.APROVADO = 'P' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:APROVADA = 'S' and S.APROVADO = 'S' and (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0) "
    "and "
    "((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))\n"
    "     OR (:NAO_APROVADA = 'S' and S.APROVADO = 'N' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:EM_COMPRA = 'S' and (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) and "
    "S.ORDEM_COMPRA = 0 "
    "and S.APROVADO <> 'N' and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0)))\n"
    "     OR (:COMPRADA = 'S' and S.ORDEM_COMPRA > 0 and ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR "
    "(:UTILIZA_BAIXA = 0)))\n"
    "     OR (:UTILIZA_BAIXA = 1 and :BAIXADA = 'S' and S.DATA_BAIXA IS NOT NULL))\n"
    "   AND S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999\n)T",
    "SELECT T.*\nFROM (\nSELECT /*PRG# 2076*/ S.* FROM KELMO_MAT.V_SOLICITACAO_COMPRA_USUARIO S\n"
    " WHERE S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999\n)T\n"
    "/* Clausula WHERE */\nWHERE \n  \"DATA\" BETWEEN :DATA1 AND :DATA2\nAND  \"MATERIAL\" LIKE :MATERIAL2\n"
    "OR  \"CODIGO_EMPENHO\" IS NULL\n/* Clausula ORDER BY */\nORDER BY \"NUMERO_SOLICITACAO\"",
    "SELECT /*PRG# 2076*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social "
    "razao_social\n"
    "  FROM KELMO_FIS.EMPRESA\n WHERE kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n"
    "UNION\nSELECT 0, '<Todos>' FROM DUAL\nORDER BY 2",
    // Request rules
    "SELECT /*PRG# 2076*/ codigo_objeto_custo, codigo_funcionario FROM KELMO_RH.Funcionario "
    "WHERE UPPER(username) = UPPER(:username)",
    "SELECT /*PRG #1598*/ KELMO_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL \"NUMERO\" FROM DUAL",
    "SELECT /*PRG# 2076*/ SYSDATE Data_Aprovacao,NVL(I.CONFIRMA,0) CONFIRMA_COMPRA, NVL(I.COMPRA,0) "
    "EFETUA_COMPRA, "
    "M.Data_visto FROM KELMO_MAT.Material M, KELMO_MAT.Identificacao I, DUAL\n"
    "WHERE (I.Codigo_Identificacao = M.Codigo_Identificacao)\n  AND (M.Codigo_Material=:material)",
    "SELECT /*PRG# 2076*/ m.nome nome_material, m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome "
    "grupo, "
    "g.ativo grupo_ativo\n  FROM KELMO_MAT.FAMILIA F, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M, "
    "KELMO_MAT.GRUPO_USUARIO U\n"
    " WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_GRUPO = U.CODIGO_GRUPO\n"
    "   AND M.CODIGO_FAMILIA = U.CODIGO_FAMILIA AND U.USUARIO = TRIM(USER)\n"
    "   AND U.SOLICITA_COMPRA = 1 AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
    "SELECT /*PRG# 2076*/ cc.possui_centro_custo \n  FROM KELMO_GER.empenho e, KELMO_FIS.conta_contabil cc\n"
    " WHERE e.codigo_empenho = cc.conta\n   AND e.codigo_empenho = :codigo_empenho\n"
    "   AND (cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN (SELECT codigo_empresa FROM "
    "KELMO_FIS.filial WHERE codigo_empresa_filial = :codigo_empresa))\n"
    "   AND KELMO_FIS.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0",
    "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA\n (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_OBJETO_CUSTO, "
    "CODIGO_MATERIAL, ANO_PROCESSO, NUMERO_PROCESSO, DATA, QUANTIDADE, PREVISAO_ENTREGA, APROVADO, "
    "AUTORIZANTE, "
    "MARCA, CODIGO_USUARIO, TIPO, FORMA, CODIGO_OBJETO_CUSTO_ORCAMENTO, CODIGO_EMPENHO, OBSERVACAO, "
    "CODIGO_FUNCIONARIO, USO_INTERNO, CODIGO_UNIDADE_MEDIDA, CODIGO_EMPRESA, DATA_APROVACAO, PRIORIDADE, "
    "CODIGO_ALMOXARIFADO, SEQUENCIAL_ORDEM_SERVICO)\nVALUES\n (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, "
    ":CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_MATERIAL, :ANO_PROCESSO, :NUMERO_PROCESSO, :DATA, :QUANTIDADE, "
    ":PREVISAO_ENTREGA, :APROVADO, :AUTORIZANTE, :MARCA, :CODIGO_USUARIO, :TIPO, :FORMA, "
    ":CODIGO_OBJETO_CUSTO_ORCAMENTO, :CODIGO_EMPENHO, :OBSERVACAO, :CODIGO_FUNCIONARIO, :USO_INTERNO, "
    ":CODIGO_UNIDADE_MEDIDA, :CODIGO_EMPRESA, :DATA_APROVACAO, :PRIORIDADE, :CODIGO_ALMOXARIFADO, "
    ":SEQUENCIAL_ORDEM_SERVICO)",
    "UPDATE KELMO_MAT.SOLICITACAO_COMPRA SET\n  ANO_SOLICITACAO = :ANO_SOLICITACAO,\n"
    "  NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO,\n  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_ORCAMENTO,\n"
    "  QUANTIDADE = :QUANTIDADE,\n  APROVADO = :APROVADO\nWHERE\n  ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO "
    "AND\n"
    "  NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO",
    "DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA\nWHERE\n  ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND\n"
    "  NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO",
    "DELETE FROM KELMO_MAT.solicitacao_compra_anexos WHERE ano_solicitacao = :ano_solicitacao AND "
    "numero_solicitacao = :numero_solicitacao",
    // Pending requests
    "SELECT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "       sum(nvl(s.quantidade_sem_baixar,0)) - sum(nvl(s.quantidade_baixada,0)) quantidade\n"
    "  FROM (SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "               s.quantidade quantidade_sem_baixar, 0 quantidade_baixada\n"
    "          FROM KELMO_MAT.solicitacao_compra s, KELMO_MAT.estoque e\n"
    "          LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material, KELMO.config_kelmo "
    "c\n"
    "         WHERE s.codigo_material = :p_codigo_material AND m.codigo_material = s.codigo_material\n"
    "           AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "           AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "           AND trunc(s.data) <= :p_data_base AND c.utiliza_baixa_solicit_compra = 1\n"
    "           AND s.aprovado in ('S','P') AND s.id_item_compra is null\n"
    "        UNION ALL\n"
    "        SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,\n"
    "               0 quantidade_sem_baixar, s.quantidade quantidade_baixada\n"
    "          FROM KELMO_MAT.solicitacao_compra s, KELMO_MAT.estoque e\n"
    "          LEFT JOIN KELMO_MAT.material m ON e.codigo_material = m.codigo_material, KELMO.config_kelmo "
    "c\n"
    "         WHERE s.codigo_material = :p_codigo_material AND m.codigo_material = s.codigo_material\n"
    "           AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "           AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "           AND s.data_baixa IS NOT NULL AND trunc(s.data_baixa) <= :p_data_base\n"
    "           AND c.utiliza_baixa_solicit_compra = 1\n"
    "           AND s.aprovado in ('S','P') AND s.id_item_compra is null) s\n"
    " GROUP BY s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data\n"
    "UNION ALL\n"
    "SELECT DISTINCT s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data, s.quantidade\n"
    "  FROM KELMO_MAT.solicitacao_compra s, KELMO.config_kelmo c\n"
    " WHERE s.codigo_material = :p_codigo_material AND trunc(s.data) <= :p_data_base\n"
    "   AND s.codigo_empresa = DECODE(:p_codigo_empresa,0,s.codigo_empresa,:p_codigo_empresa)\n"
    "   AND s.codigo_almoxarifado = DECODE(:p_codigo_almoxarifado, 0, s.codigo_almoxarifado, "
    ":p_codigo_almoxarifado)\n"
    "   AND NOT EXISTS (SELECT * FROM KELMO_MAT.ordem_compra o WHERE o.ano_ordem_compra = s.ano_processo "
    "AND o.numero_ordem_compra = s.numero_processo)\n"
    "   AND NOT EXISTS (SELECT * FROM KELMO_MAT.solicitacao_compra WHERE s.ano_solicitacao = "
    ":p_ano_solicitacao "
    "AND s.numero_solicitacao = :p_numero_solicitacao)\n"
    "   AND c.utiliza_baixa_solicit_compra = 0 AND s.aprovado in ('S','P') AND s.id_item_compra is null\n"
    "ORDER BY 1, 4, 2, 3",
    // Request editor lookups
    "select 1 from kelmo_fis.empresa e where kelmo.permissao_empresa(e.codigo_empresa) = 1 and "
    "e.codigo_empresa = "
    ":p_codigo_empresa",
    "select /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from kelmo_fis.empresa  "
    "where "
    "kelmo.permissao_empresa(empresa.codigo_empresa) = 1",
    "SELECT * FROM (\nselect /*PRG #1598*/ codigo_empresa \"Código\", razao_social \"Razão Social\" from "
    "kelmo_fis.empresa  where kelmo.permissao_empresa(empresa.codigo_empresa) = 1\n)\n/* Clausula WHERE */\n"
    "WHERE Upper(\"Código\") LIKE :p\n/* Clausula ORDER BY */\nORDER BY \"Razão Social\"",
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO , NOME FROM KELMO_MAT.V_ALMOXARIFADO A WHERE CODIGO_EMPRESA = "
    ":CODIGO_EMPRESA  AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   AND EXISTS (SELECT 1 FROM "
    "KELMO_MAT.ESTOQUE E "
    "WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO )",
    "SELECT /*PRG #1598*/ CODIGO_ALMOXARIFADO \"Código\", NOME \"Descrição\"   FROM KELMO_MAT.V_ALMOXARIFADO "
    " A  "
    "WHERE A.CODIGO_EMPRESA = 3   AND EXISTS (SELECT 1 FROM KELMO_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO "
    "= "
    "A.CODIGO_ALMOXARIFADO ) ",
    "SELECT /*PRG #1598*/ Codigo_Funcionario FROM KELMO_RH.Funcionario\nWHERE Codigo_Funcionario = "
    ":funcionario",
    "Select /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from kelmo_rh.funcionario ",
    "SELECT os.descricao_ordem_servico, \n       os.sequencial_ordem_servico \n  FROM "
    "kelmo_man.ordem_servico os \n"
    " WHERE os.data_pre_encerramento IS NULL \n   AND os.data_encerramento IS NULL \n"
    "   AND os.sequencial_ordem_servico = :sequencial_ordem_servico",
    "Select /*PRG #1597*/os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\",  "
    "os.descricao_ordem_servico \"Descrição\" from kelmo_man.ordem_servico os WHERE os.data_pre_encerramento "
    "IS NULL "
    "AND os.data_encerramento IS NULL order by os.data_abertura desc",
    "SELECT T.*  FROM (\nSelect /*PRG #1598*/ codigo_funcionario \"Código\", nome \"Nome\" from "
    "kelmo_rh.funcionario \n"
    ") T \n/* Clausula WHERE */\n/* Clausula ORDER BY */",
    // Material entry and stock panel
    "SELECT /*PRG #1597*/ M.codigo_familia, M.codigo_grupo, M.codigo_material, M.codigo_almoxarifado, "
    "nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material\n"
    "  FROM KELMO_MAT.Material M, KELMO_MAT.GRUPO_USUARIO U, KELMO_MAT.GRUPO G\n"
    " WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
    "   AND G.CODIGO_GRUPO = U.CODIGO_GRUPO AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND U.USUARIO         = TRIM(USER)\n   AND G.ATIVO           = 1 \n   AND U.SOLICITA_COMPRA = 1 \n"
    "   AND M.codigo_material = :cod_material",
    "SELECT MATERIAL.CODIGO_MATERIAL, MATERIAL.NOME MATERIAL, MATERIAL.CODIGO_FAMILIA, "
    "MATERIAL.CODIGO_GRUPO,\n"
    "       MATERIAL.CODIGO_UNIDADE_MEDIDA, FAMILIA.NOME FAMILIA, GRUPO.NOME GRUPO, GRUPO.ATIVO "
    "GRUPO_ATIVO,\n"
    "       UNIDADE_MEDIDA.DESCRICAO UNIDADE_MEDIDA, IDENTIFICACAO.COMPRA EFETUA_COMPRA\n"
    "  FROM KELMO_MAT.MATERIAL, KELMO_MAT.FAMILIA, KELMO_MAT.GRUPO, KELMO_MAT.UNIDADE_MEDIDA, "
    "KELMO_MAT.IDENTIFICACAO\n"
    " WHERE MATERIAL.CODIGO_FAMILIA = GRUPO.CODIGO_FAMILIA AND MATERIAL.CODIGO_GRUPO = GRUPO.CODIGO_GRUPO\n"
    "   AND GRUPO.CODIGO_FAMILIA = FAMILIA.CODIGO_FAMILIA\n"
    "   AND MATERIAL.CODIGO_UNIDADE_MEDIDA = UNIDADE_MEDIDA.CODIGO_UNIDADE_MEDIDA\n"
    "   AND IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO\n"
    "   AND MATERIAL.CODIGO_MATERIAL = :CODIGO_MATERIAL",
    "SELECT /*PRG #1598*/ NVL(LEAD_TIME,0) LEAD_TIME FROM KELMO_MAT.MATERIAL WHERE CODIGO_MATERIAL=:material",
    "SELECT /*PRG #1598*/ UTILIZA_LEAD_TIME FROM KELMO.CONFIG_KELMO",
    "SELECT /*PRG #1598*/ DISTINCT M.codigo_familia, M.codigo_grupo, M.codigo_material, "
    "A.codigo_almoxarifado, "
    "nvl(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material, M.NOME\n"
    "  FROM KELMO_MAT.ESTOQUE E\n  LEFT JOIN KELMO_MAT.ENDERECO_ALMOXARIFADO EA ON "
    "E.ID_ENDERECO_ALMOXARIFADO = "
    "EA.ID_ENDERECO_ALMOXARIFADO,\n       KELMO_MAT.ALMOXARIFADO A, KELMO_MAT.GRUPO G, KELMO_MAT.MATERIAL M\n"
    " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "   AND M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
    "   AND M.CODIGO_MATERIAL = :COD_MATERIAL AND G.ATIVO = 1 AND A.CODIGO_ALMOXARIFADO = "
    ":CODIGO_ALMOXARIFADO",
    "SELECT /*PRG #1598*/ M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\"\n"
    "  FROM KELMO_MAT.MATERIAL M, KELMO_MAT.GRUPO G, KELMO_MAT.GRUPO_USUARIO U\n"
    " WHERE M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO AND G.ATIVO = 1\n"
    "   AND U.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND U.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "   AND U.USUARIO = TRIM(USER) AND U.SOLICITA_COMPRA = 1\n   AND nvl(M.APLICACAO_DIRETA,0) = 0\n"
    " ORDER BY M.NOME",
    "SELECT /*PRG #1598*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM KELMO_MAT.Material  "
    "WHERE "
    "codigo_material = :cod_material",
    "select /*prg #1597*/\n"
    "       kelmo_mat.estoque_atual_almoxarifado(m.codigo_material, decode(:codigo_almoxarifado, 0, "
    "nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), :codigo_almoxarifado), sysdate) estoque_atual,\n"
    "       nvl(e.estoque_minimo, m.estoque_minimo) estoque_minimo,\n"
    "       nvl(e.estoque_maximo, m.estoque_maximo) estoque_maximo,\n"
    "       kelmo_mat.saidas(m.codigo_material, trunc(sysdate, 'MONTH'), sysdate, a.codigo_empresa) "
    "consumo_mes_atual,\n"
    "       kelmo_mat.saidas(m.codigo_material, add_months(trunc(sysdate, 'MONTH'), - 1), "
    "last_day(add_months(sysdate, - 1)), a.codigo_empresa) consumo_mes_anterior,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, "
    ":data_solicitacao, "
    "a.codigo_empresa),0) consumo_medio_trimestral,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, "
    "decode(:codigo_almoxarifado, "
    "0, nvl(e.codigo_almoxarifado,m.codigo_almoxarifado), :codigo_almoxarifado), :codigo_empresa, "
    ":data_solicitacao, "
    ":ano_solicitacao, :numero_solicitacao),0) qtde_solicitacao_pendente,\n"
    "       nvl(kelmo_mat.pkg_ordem_compra.quantidade_pendente(m.codigo_material, :codigo_empresa),0) "
    "oc_pendente,\n"
    "       nvl(kelmo_mat.pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material,:data_solicitacao, "
    ":codigo_empresa),0) preco_ultima_compra\n"
    "  from kelmo_mat.almoxarifado a, kelmo_mat.material m\n"
    "  left join kelmo_mat.estoque e on e.codigo_material = m.codigo_material\n"
    " where m.codigo_almoxarifado = a.codigo_almoxarifado\n   and m.codigo_material = :codigo_material\n"
    "   and nvl(e.codigo_almoxarifado,m.codigo_almoxarifado) = decode(:codigo_almoxarifado, 0, "
    "m.codigo_almoxarifado, :codigo_almoxarifado)\n   and e.ativo = 1",
    // Commitment and cost object
    "SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" \n  FROM kelmo_rh.funcionario f \n"
    " WHERE UPPER(f.Username) = UPPER(:username)",
    "SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM KELMO_GER.Empenho\nWHERE Codigo_Empenho = :empenho",
    "SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM KELMO_GER.Objeto_Custo\nWHERE Codigo_Objeto_Custo "
    "= :objeto",
    "SELECT /*PRG #1598*/ COUNT(*) CONTADOR FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO WHERE CODIGO_FAMILIA = "
    ":familia AND "
    "CODIGO_GRUPO = :grupo",
    "SELECT * FROM (\n"
    "SELECT E.DESCRICAO \"DESCRIÇÃO\", E.CODIGO_EMPENHO \"CÓDIGO\", '0' mensagem\n"
    "  FROM KELMO_GER.EMPENHO E\n WHERE ATIVO = 1 AND TIPO_EMPENHO_FINANCEIRO = 1\n"
    "   AND EXISTS (SELECT 1 FROM KELMO_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO\n"
    "                  AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT "
    "F.CODIGO_EMPRESA FROM "
    "KELMO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "                  AND KELMO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO G, KELMO_FIS.CONTA_CONTABIL CC\n"
    "                    WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO\n"
    "                      AND CC.CONTA = G.CODIGO_EMPENHO AND CC.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "UNION ALL\n"
    "SELECT E.DESCRICAO, G.CODIGO_EMPENHO, '1'\n  FROM KELMO_MAT.GRUPO_OBJETO_EMPENHO G\n"
    "  JOIN KELMO_GER.EMPENHO E ON E.CODIGO_EMPENHO = G.CODIGO_EMPENHO\n"
    "  LEFT JOIN KELMO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = G.CODIGO_OBJETO_CUSTO\n"
    " WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA AND G.CODIGO_GRUPO = :CODIGO_GRUPO\n)\n"
    "WHERE CÓDIGO = :CODIGO_EMPENHO",
    "SELECT /*PRG #1598*/ DISTINCT \"Código\", \"Descrição\" FROM (\n"
    "SELECT O.Codigo_Objeto_Custo \"Código\", O.Descricao \"Descrição\"\n"
    "  FROM KELMO_GER.Objeto_Custo O, KELMO_GER.Objeto_Custo_Funcionario OCF, KELMO_RH.Funcionario F\n"
    " WHERE O.Codigo_Objeto_Custo = OCF.Codigo_Objeto_Custo AND OCF.Codigo_Funcionario = "
    "F.Codigo_Funcionario\n"
    "   AND O.Ativo = 1 AND UPPER(F.UserName) = UPPER('O''BRIEN')\n"
    "UNION\n"
    "SELECT O.Codigo_Objeto_Custo, O.Descricao FROM KELMO_GER.Objeto_Custo O, KELMO_RH.Funcionario F\n"
    " WHERE O.Codigo_Objeto_Custo = F.Codigo_Objeto_Custo AND O.Ativo = 1 AND UPPER(F.UserName) = "
    "UPPER('O''BRIEN'))",
    // Attachments
    "select a.id_solicitacao_compra_anexos, a.ano_solicitacao, a.numero_solicitacao, a.nome_arquivo, "
    "a.observacao, "
    "a.anexo, a.enviar_fornecedor, a.usuario, a.data\n  from kelmo_mat.solicitacao_compra_anexos a\n"
    " where a.ano_solicitacao    = :ano_solicitacao\n   and a.numero_solicitacao = :numero_solicitacao",
    "update kelmo_mat.solicitacao_compra_anexos\n   set OBSERVACAO = :OBSERVACAO,\n"
    "       ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR\n"
    " where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
    "delete from kelmo_mat.solicitacao_compra_anexos\n"
    " where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS",
    "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (id_solicitacao_compra_anexos, ano_solicitacao, "
    "numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data)\nVALUES "
    "(:id_solicitacao_compra_anexos, "
    ":ano_solicitacao, :numero_solicitacao, :nome_arquivo, :anexo, :enviar_fornecedor, :usuario, :data)",
};
