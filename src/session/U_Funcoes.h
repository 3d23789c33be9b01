#pragma once

// Facts of the current database session and small shared chores, asked by every screen. Each
// database routine runs its own short-lived query on "Data_Base".

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

class QWidget;

namespace db {
class Dataset;
}

namespace session {

// Company name in capitals; "<Todas>" for a code of zero or less (no query then).
QString RetornaNomeEmpresa(double empresa);
// The current company's logo; a null image when there is none or anything fails.
QImage RetornaLogotipoEmpresa();
// The database user of the session.
QString RetornaUsuarioBanco();
// Value of `coluna` in the first row of `tabela` whose `chave` equals `valor` (and the extra
// condition holds); Null when none. The names are constants of the calling screens.
QVariant BuscaCampo(const QString& tabela, const QString& coluna, const QString& chave, const QString& condicao,
                    const QVariant& valor);
// A column of the configuration row; Null when there is no row.
QVariant BuscaConfig(const QString& coluna);
// Current company of the session (an integer; a null company reads as 0).
QVariant EmpresaAtual();
// Next value of a sequence; raises "Sequence <name> não existe!" when it cannot be drawn.
double ProximaSequencia(const QString& sequencia);
// The server's current date and time.
QDateTime DataHoraServidor();
// The host's handed-over connection parameters (name=value lines joined by CR LF); the rows are
// deleted on the same connection, without a commit.
QString ParametrosBDE();
// Enables or disables the controls inside a container, edit boxes by read-only (through the open
// ui::StateBatch, if any).
void HabilitaCampos(QWidget* container, bool habilita);
// Whether the query's current record holds a real change.
bool HouveAlteracao(db::Dataset* query);
QVariant IIf(const QVariant& condicao, const QVariant& verdadeiro, const QVariant& falso);

}  // namespace session
