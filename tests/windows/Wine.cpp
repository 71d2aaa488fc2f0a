/*
 * Drives a private Wine installation through child processes that share one temporary folder as
 * their prefix. Make fills that folder, so it must succeed before programs or registry queries are
 * run. Both prefix creation and registry reads go through Run, which lays the prefix's variables
 * over the session's environment.
 */
#include "Wine.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

WinePrefix::WinePrefix(XSession& Session)
    : session_(Session), dir_(QDir::tempPath() + "/zelvora-wine-XXXXXX") {}

// Waits up to 20 seconds for the wineserver to end, because dir_ is destroyed after this body and
// deletes the folder the server uses.
WinePrefix::~WinePrefix() {
  QProcess p;
  QProcessEnvironment env = session_.Environment();
  env.insert("WINEPREFIX", dir_.path());
  p.setProcessEnvironment(env);
  p.start("wineserver", {"-k"});
  p.waitForFinished(20000);
}

QStringList WinePrefix::Environment() const {
  return {"WINEPREFIX=" + dir_.path(), "WINEDEBUG=-all", "WINEPATH=",
          // No prompts to install Wine's .NET or HTML engines.
          "WINEDLLOVERRIDES=mscoree,mshtml="};
}

bool WinePrefix::Make(QString* Error) {
  if (!dir_.isValid()) {
    *Error = "no temporary folder for the prefix";
    return false;
  }
  QString out;
  const int code = Run({"wineboot", "-i"}, &out, kStartUpMs * 3);
  if (code != 0 || !QDir(DriveC() + "/windows").exists()) {
    *Error = QString("wineboot ended with %1: %2").arg(code).arg(out);
    return false;
  }
  return true;
}

int WinePrefix::Run(const QStringList& Arguments, QString* Output,
                    int TimeoutMs) const {
  QProcessEnvironment env = session_.Environment();
  // Splits at the first equals sign only, so WINEDLLOVERRIDES keeps the whole value
  // mscoree,mshtml= with its last sign.
  for (const QString& e : Environment())
    env.insert(e.section('=', 0, 0), e.section('=', 1));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start("wine", Arguments);
  // Stays -1 after a crash or a failed start as well as a timeout.
  int code = -1;
  if (p.waitForFinished(TimeoutMs) && p.exitStatus() == QProcess::NormalExit)
    code = p.exitCode();
  else
    StopProcess(&p);
  if (Output) *Output = QString::fromLocal8Bit(p.readAllStandardOutput());
  QProcess wait;
  wait.setProcessEnvironment(env);
  wait.start("wineserver", {"-w"});
  wait.waitForFinished(TimeoutMs);
  return code;
}

QString WinePrefix::DriveC() const { return dir_.path() + "/drive_c"; }

QString WinePrefix::UnixPath(const QString& WindowsPath) const {
  QString rest = WindowsPath;
  rest.replace('\\', '/');
  if (!rest.startsWith("C:/", Qt::CaseInsensitive)) return {};
  // Drops only the drive letter and colon: C:\Games becomes /Games under drive_c.
  return DriveC() + rest.mid(2);
}

QMap<QString, QString> WinePrefix::RegistryKey(const QString& Key) const {
  QString out;
  QMap<QString, QString> values;
  if (Run({"reg", "query", Key}, &out, 30000) != 0) return values;
  // An indented line holding DisplayName, REG_SZ and Zelvora yields DisplayName mapped to Zelvora;
  // the type is dropped.
  const QRegularExpression line(R"(^\s+(\S+)\s+(REG_\w+)\s+(.*?)\s*$)",
                                QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    values.insert(m.captured(1), m.captured(3));
  }
  return values;
}
