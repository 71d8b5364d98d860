#pragma once

#include <QString>

// The analyser maker's details that the About window shows. They are build settings
// (ZUV_MAKER_SITE, ZUV_MAKER_EMAIL, ZUV_MAKER_PHONE, ZUV_MAKER_CITY in src/docs/CMakeLists.txt).
struct MakerContacts {
    QString site; // without a scheme, as shown
    QString email;
    QString phone;
    QString city;
};

MakerContacts makerContacts();
