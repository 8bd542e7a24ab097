#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QTextEdit;

// "Gestione Circolari": the circular editor. Circulars are rich text saved as ".doc" files (the
// shops' programs read RTF under that name), by default into the group upload folder.
class TFCircolari : public QMainWindow {
    Q_OBJECT
public:
    explicit TFCircolari(QWidget *parent = nullptr);

    // The font dialog; tests answer it. Returns false when cancelled.
    static inline std::function<bool(QFont &font, QWidget *parent)> ScegliCarattere;

    QTextEdit *RichEdit1 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QAction *Apri2 = nullptr;
    QAction *Salva2 = nullptr;
    QAction *Esci1 = nullptr;
    QAction *Carattere1 = nullptr;

    // Loads a circular; false (with the message shown) when it is not one.
    bool Carica(const QString &percorso);
    // Saves the editor's content as RTF; throws std::runtime_error when the file cannot be written.
    void Salva(const QString &percorso);

private:
    void BuildUi();
    void Apri2Click();
    void Salva2Click();
    void Carattere1Click();

    QString m_cartella;
};
