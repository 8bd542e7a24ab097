#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Listino Vendita": the sale price lists of one article, from which the line grid takes a
// price and two discounts (F2 on a line with an article). The prices show converted into the
// document currency, VAT included or not as the document's prices are, and into the second
// currency; a promotion row shows its period.
class TFListino : public QDialog {
    Q_OBJECT
public:
    // `formatoPrezzo` and `formatoDivisa2` are the display formats of the line's unit price and of
    // its second-currency price.
    TFListino(QWidget *owner, const QString &formatoPrezzo, const QString &formatoDivisa2);

    bool Scelto = false;      // the user accepted a row
    bool IvaCompresa = false; // show prices VAT included
    QString DivisaDocumento;

    // Reads the lists of the article: only rows without a linked code when the article is
    // "Blindato". Titles the price columns; the second-currency column shows only for profiles
    // that want it (Preferiti.PrezzoDivisa2).
    void Apri(int codiceArticolo);

    // The row accepted, as the lists hold it (prices in the row's currency).
    struct Riga {
        QVariant prezzoIE, prezzoIC, divisa, sconto1, sconto2;
    };
    Riga Scelta() const;
    void Accetta();

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "Accetta"
    QPushButton *Button2 = nullptr; // "Esci"

private:
    void CalcolaRiga();
    QVariantHash m_periodi; // Cod_Per -> [Inizio, Fine]
    bool m_periodiLetti = false;
};
