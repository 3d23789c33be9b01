#pragma once

// The search bar of the search dialogs: field list, operator list, word box and the case-mode
// radio buttons, laid out left to right on a panel.

#include "lookup/SearchStatement.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

namespace lookup {

struct SearchBar {
    QFrame* panel;
    QComboBox* fields;
    QComboBox* operators;
    QLineEdit* word;
    QRadioButton* maiuscula;
    QRadioButton* minuscula;
    QRadioButton* identico;
};

// Operators of the search dialogs, in the order of their lists.
QStringList operatorsStartingWithIniciado();
QStringList operatorsStartingWithContendo();

// Builds the bar on `parent` with the components named as designed: Panel1, ComboBox1, ComboBox2,
// Word_Search, RadioMaiuscula ("&Maiúsculas", selected), RadioMinuscula, RadioIdentico.
SearchBar makeSearchBar(QWidget* parent, const QStringList& operators);

CaseMode caseMode(const QRadioButton* maiuscula, const QRadioButton* minuscula);

// A drop-down list without typing.
QComboBox* makeDropDownList(QWidget* parent, const QString& name);

// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget* window);

}  // namespace lookup
