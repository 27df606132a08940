# Reference values of tests/sessions/peck_results_session_test.cpp: model 0 on the
# 4-person network by optim, its covariance from the Hessian, the null model,
# the chi-squares, BIC, pseudo-R-square and the delta-method normed errors.
X <- matrix(c(NA,1,1,2, 2,NA,2,1, 3,1,NA,3, 3,2,2,NA), 4, byrow=TRUE)
nll <- function(th){ A <- c(th[1:3],1); b <- th[4]; s <- 0
 for(i in 1:4) for(j in 1:4) if(i!=j && !is.na(X[i,j])){ an<-exp(A[i]-A[j]-b); cn<-exp(A[j]-A[i]-b); q<-1+an+cn
  p <- c(an,1,cn)/q; s <- s - log(p[X[i,j]]) }; s }
f <- optim(c(.1,.1,.1,.5), nll, method="BFGS", hessian=TRUE, control=list(reltol=1e-14,maxit=1000))
print(f$par, digits=10); print(f$value, digits=10)
V <- solve(f$hessian); print(sqrt(diag(V)), digits=7)
# null: b only
nl0 <- function(b){ s<-0; for(i in 1:4) for(j in 1:4) if(i!=j){an<-exp(-b);q<-1+2*an;p<-c(an,1,an)/q;s<-s-log(p[X[i,j]])}; s}
g <- optimize(nl0, c(-10,10), tol=1e-12); LL0 <- -g$objective; print(LL0, digits=10)
x2sat <- 2*f$value; x2null <- -2*(LL0+f$value); x2ns <- -2*LL0
cat(sprintf("%.6f %.6f %.6f\n", x2sat, x2null, x2ns))
cat(sprintf("p %.6f %.6f %.6f\n", pchisq(x2sat,20,lower.tail=FALSE), pchisq(x2null,3,lower.tail=FALSE), pchisq(x2ns,23,lower.tail=FALSE)))
cat(sprintf("BIC null %.4f test %.4f R2 %.6f\n", x2ns-23*log(12), x2sat-20*log(12), x2null/x2ns))
g2 <- function(th){ A<-c(th[1:3],1); c0 <- A-mean(A); m <- sqrt(sum(c0^2)); c(c0/m, m)}
J <- matrix(0,5,4); h<-1e-6; for(k in 1:4){e<-rep(0,4);e[k]<-h; J[,k]<-(g2(f$par+e)-g2(f$par-e))/(2*h)}
print(sqrt(diag(J%*%V%*%t(J))), digits=7)
print(V, digits=7); print(cov2cor(V),digits=6)
A <- c(f$par[1:3],1); b <- f$par[4]; an<-exp(A[1]-A[2]-b); cn<-exp(A[2]-A[1]-b); q<-1+an+cn; p1<-an/q; p3<-cn/q
cat(sprintf("dp1/dA1 %.7f dp1/db %.7f dp3/dA1 %.7f\n", p1*(1-p1+p3), -p1*(1-p1-p3), -p3*(1+p1-p3)))
