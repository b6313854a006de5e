#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <future>

namespace orv::test {

// A small HTTP server on the loopback address, in a thread of its own so
// that it answers whether the test waits in an event loop or on another
// process.  It serves the answers the test set for exact request targets
// (path and query) and records every target asked for.
class RegisterServer : public QThread {
public:
    struct Reply {
        enum class Mode { Answer, Silent, Close };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Mode mode = Mode::Answer;
        bool sendLength = true; // false: the body ends when the connection does
    };

    RegisterServer();
    ~RegisterServer() override;

    void serve(const QString& target, const Reply& reply);
    // For targets without an answer of their own (default: 404 with an
    // error object, as the register answers an unknown IČ).
    void otherwise(const Reply& reply);

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QStringList requests() const;

    // The address of a port on which nothing listens.
    static QString closedPortUrl();

    // Paths of the register's current interface.
    static QString jsonTarget(const QString& ico) {
        return QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/") + ico;
    }
    static QString xmlTarget(const QString& ico) {
        return QStringLiteral("/cgi-bin/ares/darv_std.cgi?ico=") + ico;
    }

protected:
    void run() override;

private:
    friend class RegisterConnection;
    Reply replyFor(const QString& target);

    mutable QMutex m_mutex;
    QHash<QString, Reply> m_replies;
    Reply m_otherwise;
    QStringList m_requests;
    quint16 m_port = 0;
    std::promise<quint16> m_listening;
};

} // namespace orv::test
