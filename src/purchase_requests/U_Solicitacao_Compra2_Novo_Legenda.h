#pragma once

#include "framework/C_Form.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

#include <array>

namespace purchase_requests {

// "Legenda": the row colours of the purchase request browser, one swatch and label per status.
class TF_Solicitacao_Compra2_Novo_Legenda : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Solicitacao_Compra2_Novo_Legenda(QWidget* parent = nullptr);

    // Swatches and labels from top to bottom.
    std::array<QFrame*, 6> Shapes{};
    std::array<QLabel*, 6> Labels{};

    // The colour a swatch is filled with.
    static QColor swatchColor(const QFrame* shape);
};

}  // namespace purchase_requests
