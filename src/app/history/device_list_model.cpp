/*
 * A table model of the devices in the history, one row per device summary, with a column for the
 * nearest calibration due. setDevices resets all rows, while setCalibrationMainData groups the due
 * calibrations by device and repaints only the calibration column. data serves display texts, raw
 * sort keys, right alignment for the counts, and an overdue colour and tooltip for the calibration
 * cell.
 */
#include "app/history/device_list_model.h"

#include "app/history/history_colours.h"
#include "app/history/history_formats.h"
#include "commands/display_text.h"
#include "commands/history_report_tables.h"

#include <algorithm>

const QString DeviceListModel::OverdueText = QStringLiteral(" — просрочена");

DeviceListModel::DeviceListModel(const StyleManager &styles, QObject *parent)
    : QAbstractTableModel(parent)
    , m_styles(styles) {}

void DeviceListModel::setDevices(const QList<HistoryStore::DeviceSummary> &devices) {
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

void DeviceListModel::setCalibrationMainData(const QList<MainDataRecord> &mainData,
                                             const QDate &today) {
    m_calibrations.clear();
    m_today = today;
    // The dates are grouped under date.device and later looked up by the row's label, kept in the
    // order calibrationsDue returns them.
    for (const CalibrationDate &date : calibrationsDue(mainData, today, std::nullopt))
        m_calibrations[date.device].append(date);
    recolour();
}

void DeviceListModel::recolour() {
    // Only the calibration column changes, so a range over that column is enough; with no rows,
    // nothing is emitted.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0, NearestCalibration),
                         index(int(m_devices.size()) - 1, NearestCalibration));
}

int DeviceListModel::rowOf(const QString &device) const {
    // A match by reference wins at once. A match by identifier counts only if it is the sole one:
    // byText is -1 for none, the row for one and -2 for more than one, and max turns -2 into -1.
    // Identifier matches at rows 1 and 4, with no reference match, give -1.
    int byText = -1;
    for (int row = 0; row < m_devices.size(); ++row) {
        if (m_devices[row].reference() == device)
            return row;
        if (m_devices[row].identifier == device)
            byText = byText == -1 ? row : -2;
    }
    return std::max(byText, -1);
}

std::optional<CalibrationDate> DeviceListModel::nearestCalibration(const QString &label) const {
    const auto found = m_calibrations.constFind(label);
    if (found == m_calibrations.cend() || found->isEmpty())
        return std::nullopt;
    // The nearest date is the first in the label's list.
    return found->front();
}

bool DeviceListModel::isOverdue(int row) const {
    const std::optional<CalibrationDate> nearest = nearestCalibration(device(row).label);
    // A row with no calibration is never overdue.
    return nearest && ::isOverdue(*nearest, m_today);
}

QString DeviceListModel::calibrationText(const CalibrationDate &date, bool overdue) {
    // For channel 2 with gas CO this gives "<due date>, канал 2 (CO)", with OverdueText appended
    // when overdue.
    QString text =
        QStringLiteral("%1, канал %2").arg(calibrationDueDateText(date)).arg(date.channel);
    if (!date.gas.isEmpty())
        text += QStringLiteral(" (%1)").arg(date.gas);
    return overdue ? text + OverdueText : text;
}

int DeviceListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_devices.size());
}

int DeviceListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const {
    // A row beyond m_devices, such as one from an index kept across a reset, gives nothing.
    if (!index.isValid() || index.row() >= m_devices.size())
        return {};
    const HistoryStore::DeviceSummary &d = m_devices.at(index.row());
    const std::optional<CalibrationDate> nearest = nearestCalibration(d.label);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Identifier:
            return d.label;
        case Type:
            return d.type;
        case BluetoothName:
            return displaySafe(d.bluetoothName);
        case LastDownload:
            return d.lastDownloadUtc.isValid() ? dateTimeText(d.lastDownloadUtc.toLocalTime())
                                               : QString();
        case Downloads:
            return d.downloads;
        case Events:
            return d.events;
        case Measurements:
            return d.measurements;
        case NearestCalibration:
            return nearest ? calibrationText(*nearest, isOverdue(index.row())) : NoValueText;
        default:
            return {};
        }
    }
    // Sorting uses raw values: the Bluetooth name before displaySafe, the last download by its UTC
    // time, and the calibration by due date, with an empty date for rows that have none.
    if (role == SortRole) {
        switch (index.column()) {
        case BluetoothName:
            return d.bluetoothName;
        case LastDownload:
            return d.lastDownloadUtc;
        case NearestCalibration:
            return nearest ? nearest->dueDate : QDate();
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    // The count columns, Downloads through Measurements, are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= Downloads &&
        index.column() <= Measurements)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The colour and tooltip below apply only to a calibration cell that has a date.
    if (index.column() != NearestCalibration || !nearest)
        return {};
    if (role == Qt::ForegroundRole && isOverdue(index.row()))
        return HistoryColours::of(m_styles).warningText;
    if (role == Qt::ToolTipRole) {
        QStringList lines;
        // The tooltip lists every due date of the device, each marked as overdue on its own.
        for (const CalibrationDate &date : m_calibrations.value(d.label))
            lines << calibrationText(date, ::isOverdue(date, m_today));
        return lines.join(u'\n');
    }
    return {};
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers are given; vertical headers get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Identifier:
        return QStringLiteral("Идентификатор");
    case Type:
        return QStringLiteral("Тип прибора");
    case BluetoothName:
        return QStringLiteral("Имя Bluetooth");
    case LastDownload:
        return QStringLiteral("Последняя загрузка");
    case Downloads:
        return QStringLiteral("Загрузок");
    case Events:
        return QStringLiteral("Событий");
    case Measurements:
        return QStringLiteral("Измерений");
    case NearestCalibration:
        return QStringLiteral("Ближайшая калибровка");
    default:
        return {};
    }
}
