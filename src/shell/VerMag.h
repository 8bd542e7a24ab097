#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Verifica Movimenti Magazzino ": the priced stock lines that carry no article, each of which
// the user can attach to an article found with the article search, or open in its document.
// Modeless; frees itself when closed.
class TVMovimenti : public QWidget {
    Q_OBJECT
public:
    explicit TVMovimenti(QWidget *owner);

    // What the form calls in the subsystems that own the article search, the document form and
    // the service card (set once by the program entry; while unset, their menu items are off).
    struct ArticleChoice {
        int codArt = 0;
        int codAlt = 0;
    };
    // Runs the article search by "Descrizione Estesa" on the text, shown modally; the choice, or
    // zeros when none.
    static std::function<ArticleChoice(QWidget *owner, const QString &text)> CercaArticolo;
    // Opens a registered document (Serieprima, Protocollo) modeless.
    static std::function<void(QWidget *owner, int serieprima, int protocollo)> ApriDocumento;
    // Opens a service card by its key modeless.
    static std::function<void(QWidget *owner, int scheda)> ApriScheda;

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QLabel *Numero = nullptr;       // "Numero Movimenti"
    QCheckBox *CheckBox1 = nullptr; // "Non considerare i movimenti di ordini e similari"
    QPushButton *BitBtn1 = nullptr; // "&Esci"
    QMenu *PopupMenu1 = nullptr;
    QAction *TrovaArticolo1 = nullptr;
    QAction *VisualizzaDocumento1 = nullptr;

    void Esegui(); // runs the query again and shows the number of lines
    void TrovaArticolo1Click();
    void VisualizzaDocumento1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
};
