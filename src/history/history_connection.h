#pragma once

#include "history/history_store.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

// The connection a thread keeps to the history it serves (Qt SQL lets a connection be used only
// on the thread that opened it): the store of one database, kept for the next request to the
// same URL and connected anew when the URL changes or after a request on it failed.
class HistoryConnection {
public:
    explicit HistoryConnection(HistoryStore::Access access);
    ~HistoryConnection();
    HistoryConnection(const HistoryConnection &) = delete;
    HistoryConnection &operator=(const HistoryConnection &) = delete;

    // Whether the store of the database at url is kept: a request to it connects nothing.
    bool isOpen(const QString &url) const { return m_store && m_url == url; }

    // Runs work, a std::optional<T>(HistoryStore &, QString *error), on the store of the
    // database at url ("sqlite:PATH" or a PostgreSQL URL), connected first unless it is kept:
    // its result, or nullopt with the reason in *error.
    template <typename Work>
    std::invoke_result_t<Work &, HistoryStore &, QString *> run(const QString &url, QString *error,
                                                                Work work) {
        HistoryStore *store = open(url, error);
        if (!store)
            return std::nullopt;
        auto result = work(*store, error);
        // The connection may be what failed (a server gone away): the next request connects
        // anew.
        if (!result)
            close();
        return result;
    }

    // Closes the connection: on the thread that opened it, before that thread ends.
    void close();

private:
    HistoryStore *open(const QString &url, QString *error);

    HistoryStore::Access m_access;
    std::unique_ptr<HistoryStore> m_store;
    QString m_url; // the database m_store is connected to
};
