#include "tests/support/RegisterServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace orv::test {

RegisterServer::RegisterServer() {
    m_otherwise.status = 404;
    m_otherwise.body = R"({"kod":"NENALEZENO","popis":"Ekonomický subjekt nebyl nalezen."})";
    start();
    m_port = m_listening.get_future().get();
}

RegisterServer::~RegisterServer() {
    quit();
    wait();
}

void RegisterServer::serve(const QString& target, const Reply& reply) {
    QMutexLocker lock(&m_mutex);
    m_replies.insert(target, reply);
}

void RegisterServer::otherwise(const Reply& reply) {
    QMutexLocker lock(&m_mutex);
    m_otherwise = reply;
}

QStringList RegisterServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

RegisterServer::Reply RegisterServer::replyFor(const QString& target) {
    QMutexLocker lock(&m_mutex);
    m_requests << target;
    return m_replies.value(target, m_otherwise);
}

QString RegisterServer::closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void RegisterServer::run() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            auto* request = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
                const Reply reply = replyFor(line.size() > 1 ? QString::fromUtf8(line.at(1)) : QString());
                request->clear();
                switch (reply.mode) {
                case Reply::Mode::Silent:
                    return; // holds the connection and never answers
                case Reply::Mode::Close:
                    socket->abort();
                    return;
                case Reply::Mode::Answer:
                    break;
                }
                QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                  " X\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n";
                if (reply.sendLength)
                    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                socket->write(head + "\r\n");
                socket->write(reply.body);
                socket->disconnectFromHost();
            });
        }
    });
    m_listening.set_value(server.serverPort());
    exec();
}

} // namespace orv::test
