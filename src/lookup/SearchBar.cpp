/*
 * Builds the search bar's widgets and supplies the operator lists, the reading of the case mode
 * and the centring of a window. makeSearchBar hands back plain pointers to widgets that Qt's
 * parent chain owns, so the struct can be copied and dropped freely. It leaves the field list
 * empty and the panel unplaced, both being up to the dialog.
 */
#include "lookup/SearchBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace lookup {

// The order matters to callers that preselect by position: in this list 3 is "Contendo".
QStringList operatorsStartingWithIniciado() {
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// The same nine operators, but here position 1 is "Contendo" and 3 is "Finalizado", so a
// preselected number fits only one of the lists.
QStringList operatorsStartingWithContendo() {
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QComboBox* makeDropDownList(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    return box;
}

SearchBar makeSearchBar(QWidget* parent, const QStringList& operators) {
    SearchBar bar{};
    bar.panel = new QFrame(parent);
    bar.panel->setObjectName(QStringLiteral("Panel1"));
    bar.panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar.panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);

    bar.fields = makeDropDownList(bar.panel, QStringLiteral("ComboBox1"));
    bar.fields->setMinimumWidth(130);
    bar.operators = makeDropDownList(bar.panel, QStringLiteral("ComboBox2"));
    bar.operators->addItems(operators);
    bar.word = new QLineEdit(bar.panel);
    bar.word->setObjectName(QStringLiteral("Word_Search"));
    bar.word->setMinimumWidth(120);
    row->addWidget(bar.fields);
    row->addWidget(bar.operators);
    row->addWidget(bar.word, 1);

    // Radio buttons with the same parent exclude one another, so the three share a widget of their
    // own.
    auto* modes = new QWidget(bar.panel);
    modes->setObjectName(QStringLiteral("Panel_CaseMode"));
    auto* column = new QVBoxLayout(modes);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar.maiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), modes);
    bar.maiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    bar.maiuscula->setChecked(true);
    bar.minuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), modes);
    bar.minuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    bar.identico = new QRadioButton(QStringLiteral("&Idêntico"), modes);
    bar.identico->setObjectName(QStringLiteral("RadioIdentico"));
    for (QRadioButton* r : {bar.maiuscula, bar.minuscula, bar.identico}) column->addWidget(r);
    row->addWidget(modes);
    return bar;
}

// The third button need not be passed: if neither of these is checked, the text is taken as typed.
CaseMode caseMode(const QRadioButton* maiuscula, const QRadioButton* minuscula) {
    if (maiuscula->isChecked()) return CaseMode::Maiusculas;
    if (minuscula->isChecked()) return CaseMode::Minusculas;
    return CaseMode::Identico;
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The available area leaves out task bars, and the frame geometry counts the title bar and
    // borders. In an area of 1920 by 1040 at the origin, a 540 by 438 frame lands at 690, 301.
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

}  // namespace lookup
