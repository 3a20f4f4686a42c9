#pragma once

#include <QByteArray>
#include <QMap>
#include <memory>

#include "models/EncodedBytesOnDisk.h"
#include "platform/CaptureBytesStore.h"

// Kept bytes in memory, each "file" gone when its holder lets go. Tests can
// make keeping fail, and spoil the kept files as a change on disk would.
class FakeCaptureBytesStore : public CaptureBytesStore {
public:
    std::shared_ptr<const EncodedBytesOnDisk> keep(const QByteArray& bytes) override {
        if (failKeeping) {
            return nullptr;
        }
        const int id = files_->nextId++;
        files_->bytes.insert(id, bytes);
        return std::make_shared<const File>(files_, id);
    }

    // How many kept files exist now.
    qsizetype fileCount() const { return files_->bytes.size(); }
    // Every kept file reads as changed from now on.
    void spoilFiles() { files_->spoiled = true; }

    bool failKeeping = false;

private:
    struct Files {
        QMap<int, QByteArray> bytes;
        int nextId = 1;
        bool spoiled = false;
    };

    class File : public EncodedBytesOnDisk {
    public:
        File(std::shared_ptr<Files> files, int id) : files_(std::move(files)), id_(id) {}
        ~File() override { files_->bytes.remove(id_); }
        std::optional<QByteArray> read() const override {
            if (files_->spoiled || !files_->bytes.contains(id_)) {
                return std::nullopt;
            }
            return files_->bytes.value(id_);
        }

    private:
        std::shared_ptr<Files> files_;
        int id_;
    };

    std::shared_ptr<Files> files_ = std::make_shared<Files>();
};
