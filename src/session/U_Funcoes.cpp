#include "session/U_Funcoes.h"

#include "platform/db/Query.h"
#include "platform/ui/ControlKind.h"
#include "platform/ui/ControlStates.h"

#include <QLineEdit>
#include <QWidget>

namespace session {

namespace {

// A query of its own on the alias, for one step.
std::unique_ptr<db::Query> newQuery(const QStringList& lines) {
    auto q = std::make_unique<db::Query>(db::kDataBase);
    q->sql().setLines(lines);
    return q;
}

}  // namespace

QString RetornaNomeEmpresa(double empresa) {
    if (empresa <= 0) return QStringLiteral("<Todas>");
    auto q = newQuery(
        {QStringLiteral("select RAZAO_SOCIAL NOME from KELMO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QImage RetornaLogotipoEmpresa() {
    try {
        auto q = newQuery({QStringLiteral("SELECT LOGOTIPO FROM KELMO_FIS.EMPRESA"),
                           QStringLiteral(" WHERE CODIGO_EMPRESA = KELMO.PKG_KELMO.GET_EMPRESA")});
        q->open();
        if (q->isEmpty() || q->fieldByName(QStringLiteral("LOGOTIPO")).isNull()) return QImage();
        QImage logo;
        logo.loadFromData(q->fieldByName(QStringLiteral("LOGOTIPO")).asBytes(), "BMP");
        return logo;
    } catch (...) {
        return QImage();
    }
}

QString RetornaUsuarioBanco() {
    auto q = newQuery({QStringLiteral("SELECT USER USER FROM DUAL")});
    q->open();
    return q->field(0).asString();
}

QVariant BuscaCampo(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    auto q = newQuery({QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                       QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")});
    if (!condicao.isEmpty()) q->sql().add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    q->paramByName(QStringLiteral("1")).setAsString(db::variantToString(valor));
    q->open();
    return q->isEmpty() ? QVariant() : q->field(0).value();
}

QVariant BuscaConfig(const QString& coluna) {
    auto q = newQuery({QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM KELMO.CONFIG_KELMO")});
    q->open();
    return q->isEmpty() ? QVariant() : q->fieldByName(coluna).value();
}

QVariant EmpresaAtual() {
    auto q = newQuery({QStringLiteral("select KELMO.PKG_KELMO.Get_Empresa EMPRESA from dual")});
    q->open();
    return QVariant(qlonglong(q->fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

double ProximaSequencia(const QString& sequencia) {
    const QString nome = sequencia.trimmed();
    try {
        auto q =
            newQuery({QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
        q->open();
        return q->fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (...) {
        throw db::Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QDateTime DataHoraServidor() {
    auto q = newQuery({QStringLiteral("SELECT SYSDATE Data FROM DUAL")});
    q->open();
    return q->fieldByName(QStringLiteral("Data")).asDateTime();
}

QString ParametrosBDE() {
    QStringList lines;
    {
        auto q = newQuery(
            {QStringLiteral("select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value")});
        q->open();
        for (; !q->eof(); q->next()) {
            QString name = q->fieldByName(QStringLiteral("NAME")).asString();
            name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
            lines << name + QLatin1Char('=') + q->fieldByName(QStringLiteral("C_VALUE")).asString();
        }
    }
    auto del = newQuery({QStringLiteral("delete kelmo.kelmo_session where name like '*BDE*%'")});
    del->execSQL();
    return lines.join(QStringLiteral("\r\n"));
}

void HabilitaCampos(QWidget* container, bool habilita) {
    if (!container) return;
    const QObjectList children = container->children();  // shared, not copied
    for (QObject* object : children) {
        if (!object->isWidgetType()) continue;
        auto* child = static_cast<QWidget*>(object);
        const ui::ControlKind kind = ui::controlKind(child);
        if (kind == ui::ControlKind::Container) {
            HabilitaCampos(child, habilita);
            continue;
        }
        switch (kind) {
            case ui::ControlKind::Edit:
            case ui::ControlKind::DataEdit:
                if (auto* edit = qobject_cast<QLineEdit*>(child)) ui::setReadOnly(edit, !habilita);
                break;
            case ui::ControlKind::OtherEdit:
            case ui::ControlKind::Button:
            case ui::ControlKind::RadioGroup:
            case ui::ControlKind::CheckBox:
            case ui::ControlKind::DataCheckBox:
            case ui::ControlKind::GridRadioGroup:
            case ui::ControlKind::DateEdit:
            case ui::ControlKind::LookupComboBox:
            case ui::ControlKind::GridPackGrid:
                ui::setEnabled(child, habilita);
                break;
            default:
                break;
        }
    }
}

bool HouveAlteracao(db::Dataset* query) {
    if (!query || !query->active() || query->isEmpty()) return false;
    for (int i = 0; i < query->fieldCount(); ++i) {
        db::Field& f = query->field(i);
        if (f.dataType() == db::FieldType::Blob) {
            if (f.modified()) return true;
        } else if (query->state() == db::DatasetState::Edit) {
            if (db::variantToString(f.value()) != db::variantToString(f.oldValue())) return true;
        } else if (query->state() == db::DatasetState::Insert) {
            if (!f.isNull()) return true;
        }
    }
    return false;
}

QVariant IIf(const QVariant& condicao, const QVariant& verdadeiro, const QVariant& falso) {
    return db::variantToBool(condicao) ? verdadeiro : falso;
}

}  // namespace session
