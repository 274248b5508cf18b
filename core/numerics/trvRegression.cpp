/*
 * Fits the parameters of a model function to data points by Levenberg-Marquardt least squares.
 * mrqmin makes one step per call: mrqcof sums the curvature matrix, gradient and squared error,
 * gaussj solves for the step, and the trial is kept only if the error falls. The caller starts
 * with a negative Lambda, repeats with the value handed back, and finishes with Lambda 0, when
 * covsrt arranges the inverted matrix by parameter number. State between calls is thread-local, so
 * a thread has one fit at a time and its calls must stay on that thread.
 */
#include "trvRegression.h"

#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <cmath>
#include <utility>

namespace trv {

namespace {

// The state of the fit under way, from the starting call of mrqmin to its
// finishing call.
struct TFitState
{
    // Counted once at the start. The flags must stay the same until the fit ends, as mrqcof and
    // covsrt read them afresh.
    int32_t f = 0;
    std::unique_ptr<TFloatArray> Trial;
    std::unique_ptr<TFloatArray> Beta;
    // Holds the step first, then the gradient at the trial point.
    std::unique_ptr<TFloatArray> Delta;
    std::unique_ptr<TFloatGrid> B;
    // The squared error of the last accepted parameters.
    float OldChiSq = 0;
};

thread_local std::unique_ptr<TFitState> Fit;

int32_t CountFitted(const TIntArray& FitFlags, int32_t p)
{
    int32_t f = 0;
    for (int32_t l = 1; l <= p; ++l)
        if (FitFlags.GetInt(l) != 0)
            ++f;
    return f;
}

// Narrows a wide intermediate to float, so sums are rounded after each addition, not once at the
// end.
float Stored(long double Value)
{
    return static_cast<float>(Value);
}

void SwapCells(TFloatGrid& G, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    const float T = G.Get(X1, Y1);
    G.Put(X1, Y1, G.Get(X2, Y2));
    G.Put(X2, Y2, T);
}

void Singular(const char* Which)
{
    TMsgBox::Info(QStringLiteral("Problem in gaussj - Singular Matrix-%1.").arg(QLatin1String(Which)),
                  QStringLiteral("Information"));
}

} // namespace

void mrqcof(const TFloatArray& x, const TFloatArray& y, int32_t n, const TFloatArray& a,
            const TIntArray& FitFlags, int32_t p, TFloatGrid& A, TFloatArray& Beta, float& ChiSq,
            const TFuncs& Funcs)
{
    const int32_t f = CountFitted(FitFlags, p);
    for (int32_t j = 1; j <= f; ++j) {
        for (int32_t k = 1; k <= j; ++k)
            A.Put(j, k, 0);
        Beta.WriteFloat(j, 0);
    }
    ChiSq = 0;
    auto Dyda = std::make_unique<TFloatArray>(p);

    for (int32_t i = 1; i <= n; ++i) {
        float yModel = 0;
        Funcs(x.GetFloat(i), a, yModel, Dyda, p);
        const float dy = Stored(static_cast<long double>(y.GetFloat(i)) - yModel);
        int32_t j = 0;
        // l and m number all parameters, j and k only the fitted ones. With flags 1, 0, 1,
        // parameter 3 fills row 2. Only k <= j is summed here; the other half is mirrored after
        // the last point.
        for (int32_t l = 1; l <= p; ++l) {
            if (FitFlags.GetInt(l) == 0)
                continue;
            ++j;
            const float wt = Dyda->GetFloat(l);
            int32_t k = 0;
            for (int32_t m = 1; m <= l; ++m)
                if (FitFlags.GetInt(m) != 0) {
                    ++k;
                    A.Put(j, k, Stored(A.Get(j, k) + static_cast<long double>(wt) * Dyda->GetFloat(m)));
                }
            Beta.WriteFloat(j, Stored(Beta.GetFloat(j) + static_cast<long double>(dy) * wt));
        }
        ChiSq = Stored(ChiSq + static_cast<long double>(dy) * dy);
    }
    for (int32_t j = 2; j <= f; ++j)
        for (int32_t k = 1; k < j; ++k)
            A.Put(k, j, A.Get(j, k));
}

void mrqmin(const TFloatArray& x, const TFloatArray& y, int32_t n, TFloatArray& a, const TIntArray& FitFlags,
            int32_t p, TFloatGrid& C, TFloatGrid& A, float& ChiSq, const TFuncs& Funcs, float& Lambda)
{
    if (Lambda < 0) {
        // Built aside and moved into Fit only when complete, so a failed allocation leaves an
        // earlier fit untouched.
        auto State = std::make_unique<TFitState>();
        State->Trial = std::make_unique<TFloatArray>(p);
        State->Beta = std::make_unique<TFloatArray>(p);
        State->Delta = std::make_unique<TFloatArray>(p);
        State->f = CountFitted(FitFlags, p);
        State->B = std::make_unique<TFloatGrid>(State->f, 1); // no fitted parameter: EGridException
        Fit = std::move(State);
        Lambda = 0.001f;
        mrqcof(x, y, n, a, FitFlags, p, A, *Fit->Beta, ChiSq, Funcs);
        Fit->OldChiSq = ChiSq;
        // Copies the held parameters too. An accepted step writes all p values back to a, so
        // changes the caller makes to a held one in between would be lost.
        for (int32_t l = 1; l <= p; ++l)
            Fit->Trial->WriteFloat(l, a.GetFloat(l));
    }
    if (!Fit)
        throw EInvalidOperation(QStringLiteral("No fit is under way"));

    TFitState& S = *Fit;
    const int32_t f = S.f;
    for (int32_t j = 1; j <= f; ++j) {
        for (int32_t k = 1; k <= f; ++k)
            C.Put(j, k, A.Get(j, k));
        // Lambda enlarges the diagonal only: a large one gives short, cautious steps, while 0
        // leaves the plain curvature matrix to be inverted.
        C.Put(j, j, Stored(A.Get(j, j) * (1.0L + Lambda)));
        S.B->Put(j, 1, S.Beta->GetFloat(j));
    }
    gaussj(C, f, *S.B, 1);
    for (int32_t j = 1; j <= f; ++j)
        S.Delta->WriteFloat(j, S.B->Get(j, 1));

    if (Lambda == 0) {
        covsrt(C, p, FitFlags, f);
        covsrt(A, p, FitFlags, f);
        // S refers into Fit and is dead after this, hence the immediate return.
        Fit.reset();
        return;
    }

    int32_t j = 0;
    for (int32_t l = 1; l <= p; ++l)
        if (FitFlags.GetInt(l) != 0) {
            ++j;
            S.Trial->WriteFloat(l, Stored(static_cast<long double>(a.GetFloat(l)) + S.Delta->GetFloat(j)));
        }
    // The step is already in Trial, so Delta and C can be reused for the trial's gradient and
    // curvature. A and Beta stay valid in case the trial is rejected.
    mrqcof(x, y, n, *S.Trial, FitFlags, p, C, *S.Delta, ChiSq, Funcs);

    // An equal or NaN error counts as a failure. From 0.001, Lambda goes to 0.0001 after a success
    // and to 0.01 after a failure.
    if (ChiSq < S.OldChiSq) {
        Lambda = Stored(Lambda * 0.1L);
        S.OldChiSq = ChiSq;
        for (int32_t jj = 1; jj <= f; ++jj) {
            for (int32_t k = 1; k <= f; ++k)
                A.Put(jj, k, C.Get(jj, k));
            S.Beta->WriteFloat(jj, S.Delta->GetFloat(jj));
        }
        for (int32_t l = 1; l <= p; ++l)
            a.WriteFloat(l, S.Trial->GetFloat(l));
    } else {
        Lambda = Stored(Lambda * 10.0L);
        ChiSq = S.OldChiSq;
    }
}

void covsrt(TFloatGrid& C, int32_t p, const TIntArray& FitFlags, int32_t f)
{
    // The packed results fill only the first f rows and columns; the rest may hold leftovers and
    // must be zero before the swaps.
    for (int32_t i = f + 1; i <= p; ++i)
        for (int32_t j = 1; j <= i; ++j) {
            C.Put(i, j, 0);
            C.Put(j, i, 0);
        }
    int32_t k = f;
    // Runs downwards so that no packed entry is displaced before its own move. With flags 1, 0, 1,
    // index 2 moves to 3 first, then 1 stays, leaving zeros at 2 for the held parameter.
    for (int32_t j = p; j >= 1; --j)
        if (FitFlags.GetInt(j) != 0) {
            for (int32_t i = 1; i <= p; ++i)
                SwapCells(C, i, k, i, j);
            for (int32_t i = 1; i <= p; ++i)
                SwapCells(C, k, i, j, i);
            --k;
        }
}

// Gauss-Jordan elimination with full pivoting, in place: M becomes its inverse and R the
// solutions. For k = 1, M = 4 and R = 8 end as 0.25 and 2.
void gaussj(TFloatGrid& M, int32_t k, TFloatGrid& R, int32_t r)
{
    TIntArray PivotCount(k), PivotRow(k), PivotCol(k);
    for (int32_t i = 1; i <= k; ++i)
        PivotCount.WriteInt(i, 0);

    for (int32_t Pass = 1; Pass <= k; ++Pass) {
        float Big = 0;
        int32_t Row = 0, Col = 0;
        for (int32_t j = 1; j <= k; ++j) {
            if (PivotCount.GetInt(j) == 1)
                continue;
            for (int32_t kk = 1; kk <= k; ++kk) {
                const int32_t Count = PivotCount.GetInt(kk);
                if (Count == 0) {
                    // With >= an all-zero remainder still yields a position, and the zero test on
                    // the pivot then reports it.
                    if (std::fabs(M.Get(j, kk)) >= Big) {
                        Big = std::fabs(M.Get(j, kk));
                        Row = j;
                        Col = kk;
                    }
                } else if (Count > 1) {
                    Singular("1");
                    return;
                }
            }
        }
        if (Row == 0) { // every candidate was NaN: nothing to pivot on
            Singular("2");
            return;
        }
        PivotCount.WriteInt(Col, PivotCount.GetInt(Col) + 1);
        if (Row != Col) {
            // Brings the pivot onto the diagonal. R swaps along, as each row of it belongs to the
            // same equation.
            for (int32_t l = 1; l <= k; ++l)
                SwapCells(M, Row, l, Col, l);
            for (int32_t l = 1; l <= r; ++l)
                SwapCells(R, Row, l, Col, l);
        }
        PivotRow.WriteInt(Pass, Row);
        PivotCol.WriteInt(Pass, Col);
        if (M.Get(Col, Col) == 0) {
            Singular("2");
            return;
        }
        const long double PivInv = 1.0L / M.Get(Col, Col);
        // Set to 1 after the reciprocal is taken, so the scaling leaves 1 / pivot here as part of
        // the inverse. Clearing the other rows' entries below serves the same end.
        M.Put(Col, Col, 1);
        for (int32_t l = 1; l <= k; ++l)
            M.Put(Col, l, Stored(M.Get(Col, l) * PivInv));
        for (int32_t l = 1; l <= r; ++l)
            R.Put(Col, l, Stored(R.Get(Col, l) * PivInv));
        for (int32_t ll = 1; ll <= k; ++ll) {
            if (ll == Col)
                continue;
            const long double Dum = M.Get(ll, Col);
            M.Put(ll, Col, 0);
            for (int32_t l = 1; l <= k; ++l)
                M.Put(ll, l, Stored(M.Get(ll, l) - M.Get(Col, l) * Dum));
            for (int32_t l = 1; l <= r; ++l)
                R.Put(ll, l, Stored(R.Get(ll, l) - R.Get(Col, l) * Dum));
        }
    }
    // The row swaps left the inverse's columns permuted; undoing them in reverse order restores
    // the order of the unknowns.
    for (int32_t l = k; l >= 1; --l)
        if (PivotRow.GetInt(l) != PivotCol.GetInt(l))
            for (int32_t kk = 1; kk <= k; ++kk)
                SwapCells(M, kk, PivotRow.GetInt(l), kk, PivotCol.GetInt(l));
}

} // namespace trv
