#pragma once

#include "outside/Posta.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Gestione Cartella Posta in Uscita": the outbox folder by recipient; sends, shows or deletes
// what waits there, and edits the mail settings on its second page.
class TFEmail : public QDialog {
    Q_OBJECT
public:
    explicit TFEmail(QWidget *owner = nullptr);
    ~TFEmail() override;

    QTabWidget *PageControl1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QLabel *Pannello0 = nullptr;    // "Pronto", the client's status
    QLabel *Pannello1 = nullptr;    // messages and attachments
    QCheckBox *CheckBox1 = nullptr; // "Inserisci nomi allegati nel testo del messaggio"
    QTextEdit *RichEdit1 = nullptr;
    QPushButton *BtnInvia = nullptr;
    QPushButton *BtnVisualizza = nullptr;
    QPushButton *BtnEsci = nullptr;
    QAction *Elimina1 = nullptr;
    QAction *Invia1 = nullptr;

    void Prepara();
    void InviaClick();
    void VisualizzaClick();
    void EliminaClick();

signals:
    // Each text the status panel shows, as it shows it.
    void StatoCambiato(const QString &testo);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildImpostazioni();
    void Stato(const QString &testo);
    // The address of the selected node's recipient, and the file when it is an attachment node.
    bool Selezione(QString &email, std::optional<outside::FilePosta> &file) const;

    QString m_cartella;
    bool m_fallito = false; // "&Invia" stays disabled after a failed send until the form reopens
};

namespace outside {
// Registers the outbox command; part of RegisterOutsideForms.
void RegistraPosta();
} // namespace outside
