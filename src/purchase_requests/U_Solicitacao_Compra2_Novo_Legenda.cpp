/*
 * Builds the small window that explains the row colours, pairing a coloured swatch with a caption
 * for each status. The constructor does the work: it walks a local table of colours and captions,
 * creates a frame and a label per entry, and keeps both in the arrays at the entry's index.
 * swatchColor reads the fill back from a frame's palette, so the palette is where the colour is
 * kept.
 */
#include "purchase_requests/U_Solicitacao_Compra2_Novo_Legenda.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace purchase_requests {

TF_Solicitacao_Compra2_Novo_Legenda::TF_Solicitacao_Compra2_Novo_Legenda(QWidget* parent)
    : framework::TF_Single_Form(parent) {
    setObjectName(QStringLiteral("F_Solicitacao_Compra2_Novo_Legenda"));
    setWindowTitle(QStringLiteral("Legenda"));
    resize(416, 251);

    struct Entry {
        QColor color;
        const char* label;
    };
    // The browser's row colours (purple, green, red, blue, black, silver).
    const Entry entries[] = {{QColor(0x80, 0x00, 0x80), "Aguardando Aprovação"},
                             {QColor(0x00, 0x80, 0x00), "Aprovadas"},
                             {QColor(0xFF, 0x00, 0x00), "Não Aprovadas"},
                             {QColor(0x00, 0x00, 0xFF), "Em Compra"},
                             {QColor(0x00, 0x00, 0x00), "Compradas"},
                             {QColor(0xC0, 0xC0, 0xC0), "Baixadas"}};

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Panel_Legenda"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // The bound matches the entries table and the sizes of Shapes and Labels, so a new status
    // means changing all of them and the stretch row below the loop.
    for (int i = 0; i < 6; ++i) {
        auto* shape = new QFrame(area);
        shape->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        shape->setFixedSize(11, 10);
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        QPalette palette = shape->palette();
        palette.setColor(QPalette::Window, entries[i].color);
        palette.setColor(QPalette::WindowText, Qt::black);
        shape->setPalette(palette);
        auto* label = new QLabel(QString::fromUtf8(entries[i].label), area);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(shape, i, 0);
        grid->addWidget(label, i, 1);
        Shapes[size_t(i)] = shape;
        Labels[size_t(i)] = label;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    // The cast relies on the base form having a vertical box layout. Index 1 puts the panel after
    // the layout's first item, and the stretch of 1 lets it take spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, area, 1);
}

QColor TF_Solicitacao_Compra2_Novo_Legenda::swatchColor(const QFrame* shape) {
    return shape->palette().color(QPalette::Window);
}

}  // namespace purchase_requests
