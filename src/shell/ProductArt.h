#pragma once

#include <QPixmap>
#include <QString>

// The product's own artwork, drawn rather than shipped as files.
namespace shell {

QString ProductName();    // "Varnetica2000"
QString ProductEdition(); // the edition line under the name
QString ProductBuild();   // version and build shown in the information box
QString MakerWebAddress();
QString MakerMailAddress();

// The product's logo: a square emblem of the given side.
QPixmap ProductLogo(int side);

// An icon of the activities view and the toolbar: a coloured tile with a short badge (letters
// or a sign); the same badge always gets the same colour.
QPixmap CommandIcon(const QString &badge, int side);

} // namespace shell
