#pragma once

#include "charts/export/VectorPicture.h"

#include <QPaintDevice>

#include <memory>

class VectorPaintEngine;

// A paint device that records what is painted on it as a VectorPicture.
class VectorRecorder : public QPaintDevice {
public:
    explicit VectorRecorder(QSize size);
    ~VectorRecorder() override;

    QPaintEngine *paintEngine() const override;
    const VectorPicture &picture() const { return m_picture; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class VectorPaintEngine;
    VectorPicture m_picture;
    std::unique_ptr<VectorPaintEngine> engine;
};
