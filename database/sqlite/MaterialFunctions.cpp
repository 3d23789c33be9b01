// Functions of schema KELMO_MAT on stock, consumption, pending requests and purchase orders. A
// company or warehouse argument that is Null or 0 stands for every company or warehouse.

#include "database/sqlite/Session.h"

namespace kelmodb {

namespace {

std::optional<double> zeroIsAll(const std::optional<double>& v) {
    return (v && *v != 0) ? v : std::nullopt;
}

// Quantity of exits of a material from the warehouses of a company between two moments (inclusive).
double saidasPeriodo(Session& s, const std::optional<double>& material, const std::optional<double>& inicio,
                     const std::optional<double>& fim, const std::optional<double>& empresa) {
    Sql q(s.db, R"(SELECT COALESCE(SUM(MV.QUANTIDADE), 0)
                     FROM "KELMO_MAT.MOVIMENTO_ESTOQUE" MV
                     JOIN "KELMO_MAT.ALMOXARIFADO" A ON A.CODIGO_ALMOXARIFADO = MV.CODIGO_ALMOXARIFADO
                    WHERE MV.CODIGO_MATERIAL = ?1
                      AND MV.TIPO_MOVIMENTO = 'S'
                      AND MV.DATA >= ?2
                      AND MV.DATA <= ?3
                      AND (?4 IS NULL OR A.CODIGO_EMPRESA = ?4))");
    q.bindNumber(1, material).bindNumber(2, inicio).bindNumber(3, fim).bindNumber(4, zeroIsAll(empresa));
    q.step();
    return q.number(0);
}

// KELMO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(material, almoxarifado, data): entries less exits up to `data`
// (every movement when it is Null).
void estoqueAtualAlmoxarifado(Session& s, const Args& args, Result& result) {
    Sql q(
        s.db,
        R"(SELECT COALESCE(SUM(CASE MV.TIPO_MOVIMENTO WHEN 'E' THEN MV.QUANTIDADE ELSE -MV.QUANTIDADE END), 0)
                     FROM "KELMO_MAT.MOVIMENTO_ESTOQUE" MV
                    WHERE MV.CODIGO_MATERIAL = ?1
                      AND (?2 IS NULL OR MV.CODIGO_ALMOXARIFADO = ?2)
                      AND (?3 IS NULL OR MV.DATA <= ?3))");
    q.bindNumber(1, args.number(0)).bindNumber(2, zeroIsAll(args.number(1))).bindNumber(3, args.date(2));
    q.step();
    result.number(q.number(0));
}

// KELMO_MAT.SAIDAS(material, data_inicial, data_final, empresa)
void saidas(Session& s, const Args& args, Result& result) {
    result.number(saidasPeriodo(s, args.number(0), args.date(1), args.date(2), args.number(3)));
}

// KELMO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE(material, data, empresa): the mean monthly
// exits of the three whole months before the month of `data`; Null without a date.
void consumoMedioTrimestre(Session& s, const Args& args, Result& result) {
    const std::optional<double> data = args.date(1);
    if (!data) {
        result.null();
        return;
    }
    const double inicio = firstOfMonth(*data, -3);
    const double fim = firstOfMonth(*data, 0) - 1.0 / 86400.0;
    result.number(saidasPeriodo(s, args.number(0), inicio, fim, args.number(2)) / 3.0);
}

// KELMO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(material, almoxarifado, empresa, data, ano,
// numero): the quantity of the requests for the material that are approved or waiting, dated up to
// the day of `data`, neither bought, nor turned into an order item, nor written off, leaving out the
// request (ano, numero).
void quantidadeSolicitacao(Session& s, const Args& args, Result& result) {
    const std::optional<double> data = args.date(3);
    Sql q(s.db, R"(SELECT COALESCE(SUM(S.QUANTIDADE), 0)
                     FROM "KELMO_MAT.SOLICITACAO_COMPRA" S
                    WHERE S.CODIGO_MATERIAL = ?1
                      AND (?2 IS NULL OR S.CODIGO_ALMOXARIFADO = ?2)
                      AND (?3 IS NULL OR S.CODIGO_EMPRESA = ?3)
                      AND (?4 IS NULL OR S.DATA < ?4)
                      AND S.APROVADO IN ('S', 'P')
                      AND S.ID_ITEM_COMPRA IS NULL
                      AND S.ORDEM_COMPRA = 0
                      AND S.DATA_BAIXA IS NULL
                      AND NOT (S.ANO_SOLICITACAO IS ?5 AND S.NUMERO_SOLICITACAO IS ?6))");
    q.bindNumber(1, args.number(0))
        .bindNumber(2, zeroIsAll(args.number(1)))
        .bindNumber(3, zeroIsAll(args.number(2)))
        .bindNumber(4, data ? std::optional<double>(truncDays(*data) + 1) : std::nullopt)
        .bindNumber(5, args.number(4))
        .bindNumber(6, args.number(5));
    q.step();
    result.number(q.number(0));
}

// KELMO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA(material, data, empresa): unit price of the
// material in the latest purchase order, not cancelled, dated up to the day of `data`; Null when none.
void valorUltimaCompra(Session& s, const Args& args, Result& result) {
    const std::optional<double> data = args.date(1);
    Sql q(s.db, R"(SELECT I.VALOR_UNITARIO
                     FROM "KELMO_MAT.ITEM_ORDEM_COMPRA" I
                     JOIN "KELMO_MAT.ORDEM_COMPRA" O
                       ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA
                    WHERE I.CODIGO_MATERIAL = ?1
                      AND O.SITUACAO <> 'C'
                      AND (?2 IS NULL OR O.DATA < ?2)
                      AND (?3 IS NULL OR O.CODIGO_EMPRESA = ?3)
                    ORDER BY O.DATA DESC, O.ANO_ORDEM_COMPRA DESC, O.NUMERO_ORDEM_COMPRA DESC, I.ID_ITEM_COMPRA DESC
                    LIMIT 1)");
    q.bindNumber(1, args.number(0))
        .bindNumber(2, data ? std::optional<double>(truncDays(*data) + 1) : std::nullopt)
        .bindNumber(3, zeroIsAll(args.number(2)));
    if (q.step() && !q.isNull(0))
        result.number(q.number(0));
    else
        result.null();
}

// KELMO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(material, empresa): ordered and not yet received
// in the open purchase orders.
void quantidadePendente(Session& s, const Args& args, Result& result) {
    Sql q(s.db, R"(SELECT COALESCE(SUM(I.QUANTIDADE - I.QUANTIDADE_RECEBIDA), 0)
                     FROM "KELMO_MAT.ITEM_ORDEM_COMPRA" I
                     JOIN "KELMO_MAT.ORDEM_COMPRA" O
                       ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA
                    WHERE I.CODIGO_MATERIAL = ?1
                      AND O.SITUACAO = 'A'
                      AND I.QUANTIDADE > I.QUANTIDADE_RECEBIDA
                      AND (?2 IS NULL OR O.CODIGO_EMPRESA = ?2))");
    q.bindNumber(1, args.number(0)).bindNumber(2, zeroIsAll(args.number(1)));
    q.step();
    result.number(q.number(0));
}

}  // namespace

const FunctionDef kMaterialFunctions[] = {
    {"KELMO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3, SQLITE_INNOCUOUS, estoqueAtualAlmoxarifado},
    {"KELMO_MAT.SAIDAS", 4, SQLITE_INNOCUOUS, saidas},
    {"KELMO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE", 3, SQLITE_INNOCUOUS, consumoMedioTrimestre},
    {"KELMO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO", 6, SQLITE_INNOCUOUS, quantidadeSolicitacao},
    {"KELMO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA", 3, SQLITE_INNOCUOUS, valorUltimaCompra},
    {"KELMO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE", 2, SQLITE_INNOCUOUS, quantidadePendente},
};
const int kMaterialFunctionCount = int(sizeof(kMaterialFunctions) / sizeof(kMaterialFunctions[0]));

}  // namespace kelmodb
