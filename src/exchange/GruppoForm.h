#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

// "Lettura Aggiornamenti": reads what the head office and the shops placed in the group download
// folder (article packages, stock tables, order, commission and movements files) through the
// routines of exchange/Gruppo, and removes each file its routine applied.
class TFGruppo : public QDialog {
    Q_OBJECT
public:
    explicit TFGruppo(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;             // "Documenti"
    QListWidget *ListBox1 = nullptr;      // one description per file
    QProgressBar *ProgressBar1 = nullptr; // one step per file
    QLabel *Label2 = nullptr;             // the description of the file in work
    QProgressBar *ProgressBar2 = nullptr; // records of the file in work
    QLabel *Label3 = nullptr;             // the step in work
    QLabel *Label4 = nullptr;             // record counts
    QPushButton *Button1 = nullptr;       // "&Continua"
    QPushButton *Button2 = nullptr;       // "&Esci"
    QMenu *PopupMenu1 = nullptr;
    QAction *EliminaDocumento1 = nullptr; // "Elimina Documento"

    // The file names listed, item i of ListBox1 describing file i.
    const QStringList &File() const { return m_file; }

    void Button1Click();
    void EliminaDocumento1Click();

private:
    void BuildUi();
    void FormCreate();
    void Elenca();

    QString m_cartella; // GruppoDownload, with its separator
    QStringList m_file;
};

namespace exchange {
// The description of a received file in the list ("Ordine nr.123 di ..."), empty for a name the
// reader does not take. `nominativo` gives the name of a customer ("Clienti") or supplier
// ("Fornitori") by its Id_Cli, empty when there is none.
QString
DescrizioneRicevuto(const QString &cartella, const QString &nome,
                    const std::function<QString(const QString &archivio, const QString &id)> &nominativo);
} // namespace exchange
