#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace db {
class Query;
}
namespace printing {
class CodeBox;
class LookupBox;
} // namespace printing
namespace ui {
class DBGrid;
}

// "Gestione Sospesi di Cassa": the due dates of one customer's documents with their open
// amounts in a chosen currency and the customer's total debt; collects a due date and opens
// its document.
class TFSospesi : public QWidget {
    Q_OBJECT
public:
    explicit TFSospesi(QWidget *owner);
    ~TFSospesi() override;

    db::Query *Query1 = nullptr;
    printing::CodeBox *DBLookupComboBox1 = nullptr;   // "Cliente"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Divisa"
    ui::DBGrid *DBGrid1 = nullptr;
    QLabel *Debito = nullptr;       // the value beside "Totale debito"
    QPushButton *Button2 = nullptr; // "&Trova"
    QPushButton *Button3 = nullptr; // "&Incasso"
    QPushButton *Button1 = nullptr; // "&Esci"
    QMenu *PopupMenu1 = nullptr;

    // The chosen currency (the company's at first).
    QString Divisa() const;
    void Button2Click();
    void Button3Click();
    void VisualizzaDocumento1Click();
    // Sums the open amounts of the list and shows the total.
    void Calcoladebito();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void ImpostaFormati();
    void ChiudiLista();
};
