// TDataSource joins a data set to the controls that show it; each control hears
// the data set through a TDataLink attached to the source. Data events reach
// the links of a source in the order they were attached, then the source's own
// events run (OnUpdateData runs before the links write their edits).
#pragma once

#include <vector>

#include "framework/data/data_set.h"

using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
    QV_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* Value);
    // dsInactive while disabled or without data set.
    TDataSetState State() const { return state_; }
    // A disabled source tells its links the data set is inactive.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Whether Edit (and editing in a control) may put the data set in edit state.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool Value) { autoEdit_ = Value; }
    // Starts editing when AutoEdit and the data set is browsing.
    void Edit();
    Integer LinkCount() const { return static_cast<Integer>(links_.size()); }

    TDataChangeEvent OnDataChange() const { return onDataChange_; }
    void SetOnDataChange(TDataChangeEvent Value) { onDataChange_ = Value; }
    TNotifyEvent OnStateChange() const { return onStateChange_; }
    void SetOnStateChange(TNotifyEvent Value) { onStateChange_ = Value; }
    TNotifyEvent OnUpdateData() const { return onUpdateData_; }
    void SetOnUpdateData(TNotifyEvent Value) { onUpdateData_ = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);
    void DataEvent(TDataEvent Event, intptr_t Info);
    void NotifyLinks(TDataEvent Event, intptr_t Info);
    void UpdateState();

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
    TDataSetState state_ = dsInactive;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataChangeEvent onDataChange_;
    TNotifyEvent onStateChange_;
    TNotifyEvent onUpdateData_;
};

// A control's connection to a data source. Descendants override the
// notifications they care about; the base does nothing in them.
class TDataLink : public TPersistent {
    QV_CLASS(TDataLink, TPersistent)
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    // The data set is open (and the source enabled).
    bool Active() const { return active_; }
    // The data set is in edit, insert or set-key state.
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    // A control that shows data (rather than a navigator); kept for descendants.
    bool VisualControl() const { return visualControl_; }
    void SetVisualControl(bool Value) { visualControl_ = Value; }

    // The window of consecutive records the link shows, around the current one.
    Integer BufferCount() const { return bufferCount_; }
    void SetBufferCount(Integer Value);
    // Records in the window (0 when inactive).
    Integer RecordCount() const;
    // The current record's row in the window. Setting it makes the fields read
    // that row's record until it is set back (for drawing other rows).
    Integer ActiveRecord() const;
    void SetActiveRecord(Integer Value);

    // Puts the data set in edit state through the source (AutoEdit); whether it is editing.
    bool Edit();
    // Writes the control's pending edit into the fields (UpdateData).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(Integer Distance) { (void)Distance; }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** Field) { (void)Field; }
    // A layout change is a data set change unless overridden.
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}
    // Every event as it arrives, before it is turned into the calls above.
    virtual void DataEvent(TDataEvent Event, intptr_t Info);

private:
    friend class TDataSource;
    void UpdateActive();
    void UpdateEditing();
    // Moves the window to hold the current record; returns how far it moved.
    Integer UpdateRange();

    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool visualControl_ = false;
    bool updating_ = false;
    Integer bufferCount_ = 1;
    Integer firstRecord_ = 0;
};
