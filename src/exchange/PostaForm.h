#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

// "Comunicazioni Aziendali": lists, opens and deletes the communications of the group download
// folder.
class TFPosta : public QDialog {
    Q_OBJECT
public:
    explicit TFPosta(QWidget *parent = nullptr);

    // Opens a file in the program the desktop associates with it; tests record the call.
    static inline std::function<void(const QString &)> ApriFile;

    QListWidget *ListBox1 = nullptr;
    QPushButton *Button2 = nullptr; // "&Visualizza"
    QPushButton *Button3 = nullptr; // "&Cancella"
    QPushButton *Button1 = nullptr; // "&Esci"

    // The files behind the rows, in the same order.
    const QStringList &File() const { return m_file; }

private:
    void BuildUi();
    void FormCreate();
    void Button2Click();
    void Button3Click();
    void Abilita();

    QString m_cartella;
    QStringList m_file;
};
