#include "app/windows/history_database_dialog.h"

#include "app/widgets/ui_font.h"
#include "app/widgets/user_prompts.h"
#include "history/history_url.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString sqlitePrefix = QStringLiteral("sqlite:");

QLineEdit *box(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QString encoded(const QString &part) {
    // Percent-encoding keeps an '@', ':' or '/' in a user, password or database name from breaking
    // the URI's structure.
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// libpq's URI: each part that is left out comes from libpq's environment.
QString serverUrl(const QString &host, const QString &port, const QString &database,
                  const QString &user, const QString &password, const QString &query) {
    QString url = QStringLiteral("postgresql://");
    // A password is written only after a user. With the user box empty, a typed password is left
    // out of the URL.
    if (!user.isEmpty()) {
        url += encoded(user);
        if (!password.isEmpty())
            url += u':' + encoded(password);
        url += u'@';
    }
    // An IPv6 address stands in brackets.
    url += host.contains(u':') ? u'[' + host + u']' : encoded(host);
    // The port goes in as typed; Port's validator limits it to integers from 1 to 65535.
    if (!port.isEmpty())
        url += u':' + port;
    if (!database.isEmpty())
        url += u'/' + encoded(database);
    // The query was kept fully encoded by setDatabase, so it is appended as it is.
    if (!query.isEmpty())
        url += u'?' + query;
    return url;
}

} // namespace

const QString HistoryDatabaseDialog::InvalidChoiceText =
    QStringLiteral("Такую базу данных выбрать нельзя: %1");
const QString HistoryDatabaseDialog::NoFileText = QStringLiteral("Укажите файл базы данных.");

HistoryDatabaseDialog::HistoryDatabaseDialog(UserPrompts &prompts, const QString &defaultFile,
                                             QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("HistoryDatabaseDialog"));
    setWindowTitle(QStringLiteral("База данных истории"));
    setFont(uiFont(12));

    // The three radio buttons share this dialog as parent, so Qt's auto-exclusive buttons make
    // them one group.
    DefaultFile = new QRadioButton(QStringLiteral("Файл на этом компьютере (по умолчанию)"), this);
    DefaultFile->setObjectName(QStringLiteral("DefaultFile"));
    auto *defaultPath = new QLabel(defaultFile, this);
    defaultPath->setObjectName(QStringLiteral("DefaultPath"));
    defaultPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

    OtherFile = new QRadioButton(QStringLiteral("Другой файл SQLite"), this);
    OtherFile->setObjectName(QStringLiteral("OtherFile"));
    FilePath = box(this, "FilePath");
    Browse = new QPushButton(QStringLiteral("Выбрать…"), this);
    Browse->setObjectName(QStringLiteral("Browse"));
    // With auto-default off, Enter in the path box reaches OK rather than opening the file dialog.
    Browse->setAutoDefault(false);

    Server = new QRadioButton(QStringLiteral("Сервер PostgreSQL"), this);
    Server->setObjectName(QStringLiteral("Server"));
    Host = box(this, "Host");
    Host->setPlaceholderText(QStringLiteral("из PGHOST или локальный"));
    Port = box(this, "Port");
    // The validator is a child of Port and is deleted with it.
    Port->setValidator(new QIntValidator(1, 65535, Port));
    Port->setPlaceholderText(QStringLiteral("из PGPORT или 5432"));
    DatabaseName = box(this, "DatabaseName");
    DatabaseName->setPlaceholderText(QStringLiteral("из PGDATABASE или по имени пользователя"));
    User = box(this, "User");
    User->setPlaceholderText(QStringLiteral("из PGUSER или пользователь системы"));
    Password = box(this, "Password");
    Password->setEchoMode(QLineEdit::Password);
    Password->setPlaceholderText(QStringLiteral("из PGPASSWORD или ~/.pgpass"));
    auto *passwordNote = new QLabel(
        QStringLiteral("Пароль не сохраняется: он действует, пока программа открыта."), this);
    passwordNote->setObjectName(QStringLiteral("PasswordNote"));
    passwordNote->setWordWrap(true);

    Problem = new QLabel(this);
    Problem->setObjectName(QStringLiteral("Problem"));
    Problem->setWordWrap(true);
    Problem->setForegroundRole(QPalette::BrightText);
    Problem->hide();

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));

    auto *layout = new QVBoxLayout(this);
    // Each choice's rows are indented by the radio button's height plus 4 pixels and get 6 pixels
    // of space below.
    const int indent = DefaultFile->sizeHint().height() + 4;
    const auto indented = [&](QLayout *inner) {
        inner->setContentsMargins(indent, 0, 0, 6);
        layout->addLayout(inner);
    };
    layout->addWidget(DefaultFile);
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addWidget(defaultPath);
    indented(defaultRow);
    layout->addWidget(OtherFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FilePath, 1);
    fileRow->addWidget(Browse);
    indented(fileRow);
    layout->addWidget(Server);
    auto *serverForm = new QFormLayout;
    serverForm->addRow(QStringLiteral("Сервер:"), Host);
    serverForm->addRow(QStringLiteral("Порт:"), Port);
    serverForm->addRow(QStringLiteral("База данных:"), DatabaseName);
    serverForm->addRow(QStringLiteral("Пользователь:"), User);
    serverForm->addRow(QStringLiteral("Пароль:"), Password);
    serverForm->addRow(QString(), passwordNote);
    indented(serverForm);
    layout->addWidget(Problem);
    layout->addStretch();
    layout->addWidget(Buttons);
    setMinimumWidth(560);

    for (QRadioButton *choice : {DefaultFile, OtherFile, Server})
        connect(choice, &QRadioButton::toggled, this, &HistoryDatabaseDialog::followChoice);
    connect(Browse, &QPushButton::clicked, this, &HistoryDatabaseDialog::browse);
    connect(Buttons, &QDialogButtonBox::accepted, this, &HistoryDatabaseDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &HistoryDatabaseDialog::reject);
    // The dialog starts on the default file with the other boxes disabled, until setDatabase shows
    // another choice.
    DefaultFile->setChecked(true);
    followChoice();
}

void HistoryDatabaseDialog::setDatabase(const QString &url) {
    // Cleared first, so a query from an earlier server URL cannot carry over into a file choice or
    // a different server.
    m_serverQuery.clear();
    QString error;
    const std::optional<HistoryUrl> parsed =
        url.isEmpty() ? std::nullopt : HistoryUrl::parse(url, &error);
    if (!parsed) {
        DefaultFile->setChecked(true);
        return;
    }
    if (parsed->backend == HistoryUrl::Backend::Sqlite) {
        // Only the path box is filled; the server boxes keep their texts.
        FilePath->setText(parsed->sqlitePath);
        OtherFile->setChecked(true);
        return;
    }
    const QUrl server(parsed->connection);
    Host->setText(server.host());
    Port->setText(server.port() > 0 ? QString::number(server.port()) : QString());
    // The URL's path is "/name"; dropping the slash leaves the database name.
    DatabaseName->setText(server.path().mid(1));
    User->setText(server.userName());
    // A password in the URL is put back into the masked box, so database returns it unchanged.
    Password->setText(server.password());
    m_serverQuery = server.query(QUrl::FullyEncoded);
    Server->setChecked(true);
}

QString HistoryDatabaseDialog::database() const {
    if (OtherFile->isChecked())
        return sqlitePrefix + FilePath->text().trimmed();
    if (Server->isChecked())
        return serverUrl(Host->text().trimmed(), Port->text().trimmed(),
                         DatabaseName->text().trimmed(), User->text().trimmed(), Password->text(),
                         m_serverQuery);
    return {};
}

void HistoryDatabaseDialog::accept() {
    QString problem;
    // An empty path is caught before parsing, so the operator gets the specific NoFileText.
    if (OtherFile->isChecked() && FilePath->text().trimmed().isEmpty()) {
        problem = NoFileText;
    } else if (!DefaultFile->isChecked()) {
        QString error;
        // The default file is never parsed: its choice is the empty text.
        if (!HistoryUrl::parse(database(), &error))
            problem = InvalidChoiceText.arg(error);
    }
    Problem->setText(problem);
    Problem->setVisible(!problem.isEmpty());
    // With a problem shown the dialog stays open; the label is hidden again on the next change of
    // choice.
    if (problem.isEmpty())
        QDialog::accept();
}

void HistoryDatabaseDialog::browse() {
    // A save dialog also lets a file name that does not yet exist be chosen; defaultSuffix
    // "sqlite" is added to a name typed without one.
    const QString chosen = m_prompts.saveFileName(
        this, FilePath->text().trimmed(), QStringLiteral("База данных SQLite (*.sqlite *.db)"),
        QStringLiteral("sqlite"));
    if (chosen.isEmpty())
        return;
    FilePath->setText(chosen);
    OtherFile->setChecked(true);
}

void HistoryDatabaseDialog::followChoice() {
    // The casts give the initializer list one element type for the line edit and the button.
    for (QWidget *field : {static_cast<QWidget *>(FilePath), static_cast<QWidget *>(Browse)})
        field->setEnabled(OtherFile->isChecked());
    for (QLineEdit *field : {Host, Port, DatabaseName, User, Password})
        field->setEnabled(Server->isChecked());
    // A problem shown for one choice no longer applies after the choice changes.
    Problem->hide();
}
