#pragma once

#include <QDialog>

class NavLabel;

// "Informazioni": the product's logo, name and build, the company name, and the maker's mail and
// web addresses as links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner);

    NavLabel *MailLabel = nullptr;
    NavLabel *WebLabel = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void BuildUi();
    void RestoreLinks();
};
