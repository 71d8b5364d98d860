#pragma once

#include <QDialog>

#include <functional>

class LinkLabel;
class QLabel;
class QPushButton;

// The About window "Версия ПО": what the program is, its version and the maker's contacts. It
// keeps nothing between showings. The web-site label opens the address it shows.
class Tversion : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 447;
    static constexpr int ClientHeight = 416;

    // openAddress gets the web-site address exactly as the label shows it; by default the
    // desktop's browser opens it.
    explicit Tversion(QWidget *parent = nullptr,
                      std::function<void(const QString &)> openAddress = nullptr);

    void Label5Click();

    QLabel *Image1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    LinkLabel *Label5 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *Button1 = nullptr;

private:
    std::function<void(const QString &)> m_openAddress;
    QString m_site;
};
