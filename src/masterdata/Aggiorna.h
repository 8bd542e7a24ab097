#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QPushButton;

namespace ui {
class DBGrid;
class DBMemo;
} // namespace ui

namespace masterdata {
class AggiornaListino;
struct AggiornaIngressi;
} // namespace masterdata

// "Variazione listino vendita": the proposals of new sale prices for one article after a change
// of its cost. Callers follow one protocol:
//   1. create it owned by the caller; 2. set Ingressi() and the captions of Label5 and Label6
//   (single-article callers hide Button3, Button4 and Button6); 3. FiltraArticolo();
//   4. Prepara(); 5. Esegui() (shown modally) or, in a batch after "Accetta &Tutti",
//   EseguiVariazione() without showing it; 6. read Accettato, Esito and Precedente, free the
//   form, commit or roll back the main connection's transaction.
// The form writes inside the caller's transaction. Its errors reach the caller: Esegui and
// EseguiVariazione throw db::Error; AnnullaAggiornamento() is the callers' answer to them.
class TFAggiorna : public QDialog {
    Q_OBJECT
public:
    explicit TFAggiorna(QWidget *owner);
    ~TFAggiorna() override;

    masterdata::AggiornaIngressi &Ingressi();
    masterdata::AggiornaListino *Logica() const { return m_logica; }
    QString FormatoPrezzo; // display format of the two cost labels

    // Outputs.
    bool Accettato = false;
    QString Esito = QStringLiteral("Aggiorna"); // "Tutti", "Ignora", "Stop"
    bool Precedente = false;

    void FiltraArticolo();
    void Prepara();
    void EseguiVariazione();
    // Shows the form modally; an error of the update is thrown here once the form has closed.
    int Esegui();

    QLabel *Label1 = nullptr; // previous cost caption
    QLabel *Label2 = nullptr; // "Nuovo Acquisto"
    QLabel *Label3 = nullptr; // previous cost
    QLabel *Label4 = nullptr; // new cost
    QLabel *Label5 = nullptr; // article code
    QLabel *Label6 = nullptr; // description
    QLabel *Label8 = nullptr; // accessory costs
    QLabel *Image4 = nullptr; // the article has a note
    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBMemo *DBMemo1 = nullptr;  // the article's note, over the grid
    QPushButton *Button1 = nullptr; // "&Accetta"
    QPushButton *Button2 = nullptr; // "&Ignora"
    QPushButton *Button3 = nullptr; // "Accetta &Tutti"
    QPushButton *Button4 = nullptr; // "Ignora T&utti"
    QPushButton *Button5 = nullptr; // "Interro&mpi"
    QPushButton *Button6 = nullptr; // "&Precedente"
    QAction *Elimina1 = nullptr;
    QAction *Ordiniincorso1 = nullptr; // open orders (subsystem 7): not available yet
    QAction *Annotazioni1 = nullptr;
    QAction *Info1 = nullptr; // article information (subsystem 6): not available yet

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Elimina1Click();
    void Annotazioni1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void OpenShared();
    // Writes the proposals; an error closes the form and is kept for Esegui.
    bool Scrivi();
    void AnnullaArticolo();

    masterdata::AggiornaListino *m_logica = nullptr;
    std::exception_ptr m_errore;
    bool m_shown = false;
};

namespace masterdata {
// The callers' answer to a failed update: rolls the main connection back and shows
// "Errore durante la registrazione. Operazione Annullata".
void AnnullaAggiornamento();
} // namespace masterdata
