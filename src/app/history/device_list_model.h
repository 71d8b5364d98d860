#pragma once

#include "history/calibration_due.h"
#include "history/history_store.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>

class StyleManager;

// The analysers of the history, one per row, with the calibration of theirs that is due first
// (from the newest main data of each): red when it is overdue.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Identifier,
        Type,
        BluetoothName,
        LastDownload,
        Downloads,
        Events,
        Measurements,
        NearestCalibration,
        ColumnCount
    };

    // The value a column sorts by: the text, the count, the time of the last download or the
    // due date (an analyser whose due date is not known sorts first).
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit DeviceListModel(const StyleManager &styles, QObject *parent = nullptr);

    // The analysers as the history lists them; the calibration dates as of today, from the
    // main data HistoryStore::calibrationMainData gives.
    void setDevices(const QList<HistoryStore::DeviceSummary> &devices);
    void setCalibrationMainData(const QList<MainDataRecord> &mainData, const QDate &today);

    const HistoryStore::DeviceSummary &device(int row) const { return m_devices.at(row); }
    // The row of the analyser that the reference names (DeviceSummary::reference), or the
    // identifier's text when no other listed analyser's reads the same; -1 when none is.
    int rowOf(const QString &device) const;
    // The calibration of the analyser due first; nullopt when its main data is not known.
    std::optional<CalibrationDate> nearestCalibration(const QString &label) const;
    bool isOverdue(int row) const;
    // Shows the overdue colour of the active style (after the style changed).
    void recolour();

    // "12.04.2025, канал 2 (CO)" ("не позднее 12.04.2025, …" for a date the sensor fell due on
    // or before), and " — просрочена" after an overdue one.
    static QString calibrationText(const CalibrationDate &date, bool overdue);
    static const QString OverdueText;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const StyleManager &m_styles;
    QList<HistoryStore::DeviceSummary> m_devices;
    // Every channel's calibration date by analyser (its label), soonest first.
    QHash<QString, QList<CalibrationDate>> m_calibrations;
    QDate m_today;
};
