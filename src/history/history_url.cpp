#include "history/history_url.h"

#include <QStringList>
#include <QUrl>

namespace {

const QString kSqliteScheme = QStringLiteral("sqlite:");
const QStringList kPostgresqlSchemes = {QStringLiteral("postgresql://"),
                                        QStringLiteral("postgres://")};
const QString kHiddenPassword = QStringLiteral("***");

// Decodes after UTF-8 encoding, so multibyte characters written as percent escapes come back
// whole.
QString decoded(const QString &part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The URI cut into its parts, each still as written (percent-encoded).
struct UriParts {
    QString scheme;
    QString user;
    std::optional<QString> password;
    QString hosts; // host[:port][,host[:port]...]
    std::optional<QString> path;
    QList<std::pair<QString, QString>> query;

    // The URI again, each password in it written as passwordText, or left out for nullopt.
    QString text(const std::optional<QString> &passwordText) const {
        QString out = scheme;
        // The password is written only when the URI had one and a text is given for it; user info
        // with its '@' appears when there is a user or a shown password.
        const bool showPassword = password && passwordText;
        if (!user.isEmpty() || showPassword) {
            out += user;
            if (showPassword)
                out += u':' + *passwordText;
            out += u'@';
        }
        out += hosts;
        if (path)
            out += u'/' + *path;
        QStringList pairs;
        for (const auto &[key, value] : query) {
            // The key is compared decoded, so an encoded spelling of "password" in the query is
            // masked or dropped too.
            if (decoded(key) != u"password")
                pairs << key + u'=' + value;
            else if (passwordText)
                pairs << key + u'=' + *passwordText;
        }
        if (!pairs.isEmpty())
            out += u'?' + pairs.join(u'&');
        return out;
    }
};

std::optional<UriParts> splitUri(const QString &text, const QString &scheme) {
    UriParts parts;
    parts.scheme = scheme;
    QString rest = text.mid(scheme.size());
    const qsizetype queryAt = rest.indexOf(u'?');
    if (queryAt >= 0) {
        for (const QString &pair : rest.mid(queryAt + 1).split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals <= 0)
                return std::nullopt;
            parts.query.append({pair.left(equals), pair.mid(equals + 1)});
        }
        rest.truncate(queryAt);
    }
    const qsizetype pathAt = rest.indexOf(u'/');
    if (pathAt >= 0) {
        parts.path = rest.mid(pathAt + 1);
        rest.truncate(pathAt);
    }
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        const QString userInfo = rest.left(at);
        // The first colon splits the user from the password, so a password may itself hold colons.
        const qsizetype colon = userInfo.indexOf(u':');
        parts.user = colon >= 0 ? userInfo.left(colon) : userInfo;
        if (colon >= 0)
            parts.password = userInfo.mid(colon + 1);
        rest = rest.mid(at + 1);
    }
    parts.hosts = rest;
    return parts;
}

// "h1:p1,[::1]:p2" -> hosts "h1,::1", ports "p1,p2" (empty when no host names a port).
std::pair<QString, QString> hostsAndPorts(const QString &hostList) {
    QStringList hosts;
    QStringList ports;
    bool anyPort = false;
    for (const QString &entry : hostList.split(u',')) {
        QString host = entry;
        QString port;
        // A colon counts as a port separator only after any ']', so "[::1]" keeps its address
        // whole and gets no port.
        const qsizetype bracket = entry.indexOf(u']');
        const qsizetype colon = entry.lastIndexOf(u':');
        if (colon >= 0 && colon > bracket) {
            host = entry.left(colon);
            port = entry.mid(colon + 1);
            anyPort = true;
        }
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        hosts << decoded(host);
        ports << port;
    }
    // Empty entries stay in the port list so positions match the hosts, as in "a:1,b" giving ports
    // "1,".
    return {hosts.join(u','), anyPort ? ports.join(u',') : QString()};
}

} // namespace

std::optional<HistoryUrl> HistoryUrl::parse(const QString &text, QString *error) {
    HistoryUrl url;
    if (text.startsWith(kSqliteScheme)) {
        url.backend = Backend::Sqlite;
        url.sqlitePath = text.mid(kSqliteScheme.size());
        // The path is taken as written, without percent-decoding; "sqlite:" alone is refused.
        if (url.sqlitePath.isEmpty()) {
            if (error)
                *error = QStringLiteral("В адресе истории sqlite: не указан путь к файлу");
            return std::nullopt;
        }
        url.displayText = text;
        url.withoutPassword = text;
        return url;
    }
    for (const QString &scheme : kPostgresqlSchemes) {
        if (!text.startsWith(scheme))
            continue;
        const std::optional<UriParts> parts = splitUri(text, scheme);
        // A malformed query ends the scheme loop and falls through to the error below.
        if (!parts)
            break;
        url.backend = Backend::Postgresql;
        // Unlike displayText and withoutPassword, connection keeps the password.
        url.connection = text;
        url.displayText = parts->text(kHiddenPassword);
        url.withoutPassword = parts->text(std::nullopt);

        const auto [hosts, ports] = hostsAndPorts(parts->hosts);
        // An empty part adds no parameter at all.
        auto add = [&url](const QString &key, const QString &value) {
            if (!value.isEmpty())
                url.libpqParameters.append({key, value});
        };
        add(QStringLiteral("host"), hosts);
        add(QStringLiteral("port"), ports);
        add(QStringLiteral("user"), decoded(parts->user));
        add(QStringLiteral("password"), parts->password ? decoded(*parts->password) : QString());
        add(QStringLiteral("dbname"), parts->path ? decoded(*parts->path) : QString());
        // Query pairs come after the pairs built from the URI's parts, so a key given in both
        // places is listed twice.
        for (const auto &[key, value] : parts->query)
            url.libpqParameters.append({decoded(key), decoded(value)});
        return url;
    }
    if (error)
        *error = QStringLiteral("Адрес истории не понят: ожидается sqlite:ПУТЬ или "
                                "postgresql://[пользователь[:пароль]@][узел][:порт][/база]"
                                "[?ключ=значение&…]");
    return std::nullopt;
}
