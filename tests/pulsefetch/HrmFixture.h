#pragma once
// Small heart-rate-monitor files written inline for the importer's tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace hrmfixture {

struct Hrm
{
    QString version = "106";
    QString mode = "110";
    QString interval = "10";
    QString date = "20000131";
    QString length = "01:23:45.6";
    QStringList note = {"Passo del Ventasso"};
    QString summaryTH;           // the value V of the third line; empty: no section
    QString summary123;          // the value V of the seventh line; empty: no section
    QStringList rows;            // lines after [HRData]
    bool withParams = true;

    // Rows of (heart rate, speed, altitude); the announced value is the last index.
    static Hrm withRows(const QList<std::array<int, 3>> &r)
    {
        Hrm h;
        for (const auto &x : r)
            h.rows << QString("%1\t%2\t%3").arg(x[0]).arg(x[1]).arg(x[2]);
        h.summaryTH = QString::number(r.size() - 1);
        return h;
    }

    QByteArray text() const
    {
        QString s;
        if (withParams) {
            s += "[Params]\r\n";
            if (!version.isNull())
                s += "Version=" + version + "\r\n";
            if (!mode.isNull())
                s += "Mode=" + mode + "\r\n";
            s += "Date=" + date + "\r\nStartTime=10:00:00.0\r\nLength=" + length + "\r\n";
            if (!interval.isNull())
                s += "Interval=" + interval + "\r\n";
            s += "\r\n";
        }
        s += "[Note]\r\n" + note.join("\r\n") + "\r\n\r\n";
        if (!summary123.isEmpty())
            s += "[Summary-123]\r\n1\t2\t3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n0\t" + summary123 + "\r\n\r\n";
        if (!summaryTH.isEmpty())
            s += "[Summary-TH]\r\n4395\t15\r\n200\t160\r\n0\t" + summaryTH + "\r\n\r\n";
        s += "[HRData]\r\n";
        for (const QString &r : rows)
            s += r + "\r\n";
        return s.toLatin1();
    }

    void write(const QString &path) const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text());
    }
};

// A climb of n rows at 36 km/h with a 10 s period (0.1 km each), rising 1 m a row.
inline Hrm climb(int n, int startAltitude = 100)
{
    QList<std::array<int, 3>> r;
    for (int i = 0; i < n; ++i)
        r.append({120, 360, startAltitude + i});
    return Hrm::withRows(r);
}

// A ride of n rows of 0.1 km whose altitude climbs from `from` to `to`.
inline Hrm ride(int n, int from, int to)
{
    QList<std::array<int, 3>> r;
    for (int i = 0; i < n; ++i)
        r.append({120, 360, from + (to - from) * i / (n - 1)});
    return Hrm::withRows(r);
}

// A new destination database: a copy of the template the build puts beside
// the programs.
inline bool copyTemplate(const QString &binDir, const QString &path)
{
    if (!QFile::copy(binDir + "/DataBike.dat", path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace hrmfixture
