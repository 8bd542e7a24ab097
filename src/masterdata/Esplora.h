#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Esplora Catalogo": the company's articles by department and sub-family, or by a text of their
// description, as cards with price and stock.
class TFEsplora : public QDialog {
    Q_OBJECT
public:
    explicit TFEsplora(QWidget *owner);
    ~TFEsplora() override;

    int CodArtCorrente = 0;  // the article of the last document started from a card
    bool NodoScelto = false; // a tree node has been clicked since the form opened

    QLineEdit *Edit1 = nullptr;        // "Testo"
    QPushButton *Button1 = nullptr;    // "Trova"
    QTreeWidget *TreeView1 = nullptr;  // "Categorie Merceologiche"
    QSpinBox *SpinEdit1 = nullptr;     // "Listino"
    QComboBox *ComboBox1 = nullptr;    // "Ordina per"
    QLabel *Label1 = nullptr;          // the department chosen ("Reparto")
    QLabel *Label2 = nullptr;          // the sub-family chosen ("SubFamiglia")
    QLabel *Label3 = nullptr;          // the number of articles found ("Items")
    ui::DBGrid *DBCtrlGrid1 = nullptr; // the cards
    QPushButton *Button2 = nullptr;    // "&Esci"
    db::Query *Query2 = nullptr;       // the articles found

    QAction *Anagrafica1 = nullptr; // "Anagrafica Articolo" (Ctrl+A)
    // The commands below open windows of later folders, enabled while their hooks are set.
    QAction *Informazioni1 = nullptr; // "Informazioni..." (F12)
    QAction *Redditivita1 = nullptr;  // "Calcolo Redditività" (F1)
    QAction *Ordini1 = nullptr;       // "Segnala..." > "Ordini" (F8)
    QAction *Impegnativi1 = nullptr;  // "Segnala..." > "Impegnativi" (F9)
    QAction *Gestione1 = nullptr;     // "Gestione..." (F10): a document starting with the card

    // Runs the search of the text, the node clicked and the order chosen.
    void EseguiQuery();
    // A click on the node at the tree's absolute index `ref`.
    void ScegliNodo(int ref);
    // The list changed: prices and stock are computed again, with the same search.
    void SpinEdit1Change();

    void InformazioniClick();
    void RedditivitaClick();
    void SegnalaClick(bool ordine);
    void GestioneClick();
    // The document started from a card closed: the cards again, on its article.
    Q_INVOKABLE void DocumentoChiuso(int codiceArticolo);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildUi();
    void CostruisciAlbero();
    void BuildAperture();
    bool SchedaCorrente() const; // the cards are open on an article
    int m_ref = -1;
};
