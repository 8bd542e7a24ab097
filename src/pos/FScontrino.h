#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFDocumenti;

namespace pos {

// "Richiama Scontrino": the till, the receipt number (hidden for "RCH S-2000") and the date of a
// receipt; "&Continua" has the till's driver program fetch it and reads it into the local plu.
// Modal, owned by the document form.
class TFScontrino : public QDialog {
    Q_OBJECT
public:
    explicit TFScontrino(QWidget *owner);
    ~TFScontrino() override;

    void Button1Click(); // "&Continua"
    void SwedaPos50();
    void RCHS2000();

    QSpinBox *SpinEdit1 = nullptr;  // till
    QLabel *Label2 = nullptr;       // "Numero"
    QLineEdit *Edit1 = nullptr;     // receipt number
    QLineEdit *MaskEdit1 = nullptr; // date
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

    // The driver program, shown modally in "Ricezione Scontrino" with its parameter line; tests
    // keep the default, which runs it through the external-programs window.
    static inline std::function<void(QWidget *owner, const QString &riga)> Esegui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    // Removes the old receipt file, runs the driver, reads the new file into plu; the dialog
    // closes whatever happens. `leggi` parses the file's lines.
    void Ricevi(const QString &parametri, bool sweda);
    QString m_modello;
};

// "Richiama Scontrino" of the document form: the receipt's items appended as lines, then the
// reference line; plu emptied and the totals recomputed whatever happens.
void RichiamaScontrino(TFDocumenti &documento);

// Sets the document form's hook.
void RegistraRichiamoScontrino();

} // namespace pos
