#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Ricerca Nominativi": the search over the name registries ("Clienti", "Fornitori", "Agenti",
// "Personale"). The caller sets Archivio, shows it modally and reads CodCliScelto (0: none
// chosen). "Indice" moves to the first match in the registry's order; "Filtro" lists the rows
// that match one of eleven conditions, with the typed text bound as a value. The list prints
// (16, 17, 18, 36) and "&Nuovo" opens the registry's form on a new subject, which comes back
// here when the user leaves that form.
class TRClienti : public QDialog {
    Q_OBJECT
public:
    explicit TRClienti(QWidget *owner);
    ~TRClienti() override;

    QString Archivio;            // the registry, also the table searched
    int CodCliScelto = 0;        // the subject chosen
    QString CampoRicerca;        // "Nominativo" or "Id_Cli": the field of "Indice"
    db::Query *Query1 = nullptr; // the list shown (the partner lists print it)
    db::Query *Query2 = nullptr; // the classes or agents of the look-up

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit1 = nullptr;             // "Valore da cercare"
    QComboBox *DBLookupComboBox1 = nullptr; // a class or an agent, in place of Edit1
    QComboBox *ComboBox1 = nullptr;         // "Campo di ricerca"
    QComboBox *ComboBox2 = nullptr;         // "Mostra risultati ordinati per"
    QComboBox *ComboBox3 = nullptr;         // "Tipo di ricerca"
    QCheckBox *CheckBox1 = nullptr;         // "Trova esatta corrispondenza"
    QPushButton *BitBtn1 = nullptr;         // "&Inizia Ricerca"
    QPushButton *BitBtn2 = nullptr;         // "&Stampa"
    QPushButton *BitBtn3 = nullptr;         // "&Chiudi"
    QPushButton *BitBtn4 = nullptr;         // "&Nuovo"
    ui::DBGrid *DBGrid1 = nullptr;

    // The key chosen in the look-up (0: none).
    int ChiaveLookup() const;
    void SetChiaveLookup(int key);

    void ComboBox3Change(); // mode
    void ComboBox1Change(); // field
    void ComboBox2Change(); // ordering
    void BitBtn1Click();    // "&Inizia Ricerca"
    void BitBtn2Click();    // "&Stampa"
    void BitBtn3Click();    // "&Chiudi"
    void BitBtn4Click();    // "&Nuovo"
    void DBGrid1Choose();   // double click or Enter on a row

    // Whether the list grid is shown (after a search).
    bool Espansa() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Espandi(bool on);
    void ApriLista(const QString &secondLine, const QVariantList &values = {});
    void CaricaLookup();
    bool m_shown = false;
};

extern TRClienti *RClienti;
