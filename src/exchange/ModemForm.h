#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QWidget;

namespace exchange {
class Modem;
struct ImpostazioniModem;
} // namespace exchange
namespace io {
class DialUp;
}

// "Gestione Files Remoti": packs the waiting exchange files, puts them on the group's FTP
// server, takes the archives waiting there and unpacks them on leaving.
class TFModem : public QDialog {
    Q_OBJECT
public:
    explicit TFModem(QWidget *parent = nullptr);
    ~TFModem() override;

    // The dial-up entries and programs (tests point them at scripts).
    static io::DialUp &Composizione();

    QComboBox *cmbRas = nullptr;
    QLineEdit *Edit2 = nullptr;       // "Cartella"
    QLineEdit *Edit3 = nullptr;       // "Server"
    QListWidget *ListaFile = nullptr; // "Posta in uscita"
    QListWidget *ListBox2 = nullptr;  // "Posta in arrivo"
    QListWidget *ListBox1 = nullptr;  // "Posta inviata"
    QWidget *Panel3 = nullptr;
    QLabel *Label6 = nullptr;
    QListWidget *ListBox3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Elimina1 = nullptr;
    QAction *VisualizzaStato1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Connetti"
    QPushButton *Button5 = nullptr; // "&Aggiorna"
    QPushButton *Button3 = nullptr; // "&Ricevi"
    QPushButton *Button4 = nullptr; // "&Invia"
    QPushButton *Button2 = nullptr; // "&Esci"
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;

    void Aggiorna();
    void Elimina1Click();
    void VisualizzaStato1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void cmbRasClick();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button2Click();
    void PopupMenu1Popup();
    void ElencaUscita();
    void Stato(const QString &testo);
    bool ConnessioneMancante();
    void FormClose();

    std::unique_ptr<exchange::ImpostazioniModem> m_impostazioni;
    std::unique_ptr<exchange::Modem> m_modem;
    bool m_composto = false;
    bool m_chiuso = false;
};
