/*
 * Keeps one store, reused while requests name the same URL; any other URL closes it before parsing
 * and opening anew.
 */
#include "history/history_connection.h"

#include "history/history_url.h"

HistoryConnection::HistoryConnection(HistoryStore::Access access)
    : m_access(access) {}

HistoryConnection::~HistoryConnection() = default;

void HistoryConnection::close() {
    m_store.reset();
}

HistoryStore *HistoryConnection::open(const QString &url, QString *error) {
    if (isOpen(url))
        return m_store.get();
    m_store.reset();
    const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, error);
    if (!parsed)
        return nullptr;
    m_store = HistoryStore::open(*parsed, error, m_access);
    // Recorded even when opening failed: isOpen also needs a store, so the next request tries
    // again.
    m_url = url;
    return m_store.get();
}
