// A fresh Wine prefix on an X session: a Windows with nothing installed,
// for trying the Windows packages as a player would get them.
//
// Make() creates the prefix in a temporary folder of its own (wineboot) on
// the session's display; the destructor ends the prefix's processes
// (wineserver -k) and removes the folder. Programs run with the prefix's
// environment: WINEPREFIX set, Wine's debug output off, and no WINEPATH, so
// a program finds only the DLLs beside it and the system's.
#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "XSession.h"

class WinePrefix {
 public:
  explicit WinePrefix(XSession& Session);
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  // Creates the prefix; false with a reason in *Error when Wine fails.
  bool Make(QString* Error);

  // The environment for a program in this prefix, as KEY=value lines.
  QStringList Environment() const;

  // Runs Wine with Arguments to its end, then waits until every process of
  // the prefix has ended (an uninstaller goes on in a copy of itself).
  // Its exit code, -1 when it did not end within TimeoutMs; its standard
  // output in *Output when given.
  int Run(const QStringList& Arguments, QString* Output = nullptr,
          int TimeoutMs = 120000) const;

  // The Unix path of a Windows path in the prefix (C:\... only).
  QString UnixPath(const QString& WindowsPath) const;
  // drive_c, as a Unix path.
  QString DriveC() const;

  // The values of a registry key (reg query), as name to data; empty when
  // the key does not exist.
  QMap<QString, QString> RegistryKey(const QString& Key) const;

 private:
  XSession& session_;
  QTemporaryDir dir_;
};
