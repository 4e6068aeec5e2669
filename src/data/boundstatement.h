#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class TConnection;

// Runs one statement on the connection, its values bound in order; raises the engine's error
// as the user is told it (TConnection::engineError). The query is returned to read rows from.
QSqlQuery ExecuteBound(TConnection* connection, const QString& sql, const QVariantList& values = {});
