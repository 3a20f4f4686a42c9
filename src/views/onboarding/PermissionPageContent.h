#pragma once

#include <QString>
#include <functional>

#include "views/common/Palette.h"

// What a permission page shows and does, filled in afresh from the
// permission service whenever the page redraws: the request while the
// permission is missing, a green confirmation once it is granted.
struct PermissionPageContent {
    QString icon;
    QString grantedIcon;
    Palette::Colour color = Palette::Colour::blue;
    QString title;
    QString description;
    bool isGranted = false;
    QString actionLabel;
    QString hint;
    std::function<void()> action;
    std::function<void()> refreshAction;
};
